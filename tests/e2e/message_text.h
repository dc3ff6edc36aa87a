#pragma once

// What a message box of the program says, read as a user reads it off the screen: its first
// paragraph selected with a triple click, taken from the display's selection (as a middle click
// would paste it). The program's message boxes keep their text selectable for this.

#include "e2e/macro_area.h"
#include "support/program_session.h"

#include <QColor>
#include <QImage>
#include <QProcess>

#include <string>
#include <vector>

namespace vexa::test {

/// The other applications the scenario tests put in front: a small calculator that takes clicks.
inline constexpr const char* kCalculator = "xcalc";

/// How far right of a message box's left edge its text is, past the icon.
inline constexpr int kMessageTextLeft = 84;

/// The middle of each line of text a message box shows above its buttons, from the top, as the
/// screen shows it: rows of light pixels right of the icon.
inline std::vector<int> messageTextLines(const QImage& box)
{
    std::vector<int> lines;
    if (box.isNull())
        return lines;
    const int bottom = box.height() - 44; // the buttons' row
    int runStart = -1;
    for (int y = 0; y <= bottom; ++y) {
        bool ink = false;
        for (int x = kMessageTextLeft - 20; y < bottom && x < box.width() - 10 && !ink; ++x)
            ink = QColor(box.pixel(x, y)).lightness() > 150;
        if (ink && runStart < 0)
            runStart = y;
        if (!ink && runStart >= 0) {
            lines.push_back((runStart + y) / 2);
            runStart = -1;
        }
    }
    return lines;
}

/// The paragraph of the message box `box` that holds its text line `line` (0: the first line);
/// empty when nothing could be selected there.
inline std::string paragraphOf(const ProgramSession& session, const ShownWindow& box, int line)
{
    std::vector<int> lines;
    ProgramSession::waitFor([&] {
        lines = messageTextLines(session.grab(box.rect));
        return static_cast<int>(lines.size()) > line;
    });
    if (static_cast<int>(lines.size()) <= line)
        return {};
    session.moveTo(box.rect.topLeft() + QPoint(kMessageTextLeft, lines[static_cast<size_t>(line)]));
    session.xdotool("click --repeat 3 --delay 60 1");
    // The program answers for the selection as soon as it is asked, while the clicks may still
    // wait to be handled: the paragraph is what the selection holds once it stops changing.
    std::string selected;
    int sameReads = 0;
    ProgramSession::waitFor(
        [&] {
            QProcess reader;
            reader.setProcessEnvironment(session.environment());
            reader.start(QString::fromStdString(ProgramSession::programFolder() + "../tests/e2e/selection_text"), {});
            if (!reader.waitForFinished(10000) || reader.exitCode() != 0)
                return false;
            // Without the paragraph's end (a line break, or U+2029 as a text control keeps it).
            std::string read = reader.readAllStandardOutput().toStdString();
            for (const std::string& end : { std::string("\n"), std::string("\r"), std::string("\xE2\x80\xA9") }) {
                while (read.size() >= end.size() && read.compare(read.size() - end.size(), end.size(), end) == 0)
                    read.erase(read.size() - end.size());
            }
            sameReads = !read.empty() && read == selected ? sameReads + 1 : 0;
            selected = read;
            return sameReads >= 3;
        },
        std::chrono::seconds(10));
    return selected;
}

/// Waits for the program's one message box besides the main window and says what its first
/// paragraph reads; `text` is empty when no box came.
struct ShownMessage {
    std::optional<ShownWindow> box;
    std::string text;
};
inline ShownMessage waitForMessage(const ProgramSession& session)
{
    ShownMessage message;
    message.box = waitForOtherWindow(session);
    if (message.box)
        message.text = paragraphOf(session, *message.box, 0);
    return message;
}

/// Presses `keyNames` in the message box (Return for its default button, alt+letter for another)
/// and waits until only the main window shows.
inline bool answerMessage(const ProgramSession& session, const ShownWindow& box, const std::string& keyNames)
{
    session.xdotool("windowfocus --sync " + box.id + " key " + keyNames);
    return waitUntilOnlyTheMainWindowShows(session);
}

/// The screen rectangle of another application's window, in the program window's coordinates.
inline QRect windowRect(const ProgramSession& session, const std::string& id)
{
    const std::string shell = session.xdotool("getwindowgeometry --shell " + id);
    static const std::regex fields("X=(-?[0-9]+)\\s+Y=(-?[0-9]+)\\s+WIDTH=([0-9]+)\\s+HEIGHT=([0-9]+)");
    std::smatch m;
    if (!std::regex_search(shell, m, fields))
        return {};
    return QRect(std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[3].str()), std::stoi(m[4].str()))
        .translated(-session.windowOrigin());
}

} // namespace vexa::test
