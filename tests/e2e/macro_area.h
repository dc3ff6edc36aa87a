#pragma once

// The macro area of the window as a user meets it: where its controls are, what its two lists
// show (read from the screen), what the macro files hold, and the windows the program opens over
// it (warning dialog, bitmap menu, message box, file dialogs).

#include "core/config/key_codes.h"
#include "widgets/event_icons.h"
#include "core/macros/event_list.h"
#include "widgets/skinned_list.h"
#include "core/macros/macro_file.h"
#include "support/program_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace vexa {

/// "A down", "A up", "250 MS": how a failure message names an entry.
inline void PrintTo(const MacroEvent& event, std::ostream* out)
{
    if (event.isDelay()) {
        *out << event.value << " MS";
        return;
    }
    *out << keyName(event.code) << (event.value == 1 ? " down" : event.value == 0 ? " up" : " ?");
}

} // namespace vexa

namespace vexa::test {

/// The macro area's controls, by their key in the macro skin's button list.
enum MacroControl : int {
    Modify = 1,
    deleteEntry = 2,
    MoveDown = 3,
    MoveUp = 4,
    Insert = 5,
    AddMacro = 6,
    DeleteMacro = 7,
    MacroFileMenu = 8,
    NameBox = 10,
    DelayReal = 11,
    DelayFixed = 12,
    DelayNone = 13,
    DelayBox = 14,
    recordStop = 15,
    ClearKeys = 20,
};

inline QPoint controlPoint(MacroControl control)
{
    return ProgramSession::skinRect("skin_macro.ini", "BUTTONPOS", control).center();
}

inline QRect nameListRect()
{
    return ProgramSession::skinRect("skin_macro.ini", "MACRODISPLAY", 1);
}

inline QRect eventListRect()
{
    return ProgramSession::skinRect("skin_macro.ini", "MACRODISPLAY", 2);
}

/// A point on the text of row `row` of a list (the list not scrolled).
inline QPoint rowPoint(const QRect& list, int row)
{
    return { list.left() + 40, list.top() + row * SkinnedList::kRowHeight + SkinnedList::kRowHeight / 2 };
}

inline MacroEvent keyDown(char virtualKey)
{
    return { 1, codeOfVirtualKey(static_cast<uint32_t>(virtualKey)) };
}
inline MacroEvent keyUp(char virtualKey)
{
    return { 0, codeOfVirtualKey(static_cast<uint32_t>(virtualKey)) };
}
inline MacroEvent delayOf(int milliseconds)
{
    return { milliseconds, kMacroDelayCode };
}

using Entries = std::vector<MacroEvent>;

/// The entries in use of the macro file at `path` (its "Count" first entries); none when the file
/// is missing or its event block cannot be read.
inline std::optional<Entries> fileEntries(const std::string& path)
{
    if (!std::filesystem::exists(path))
        return std::nullopt;
    const IniFile file(path);
    MacroEvents events {};
    if (!readMacroEvents(file, events))
        return std::nullopt;
    const int count = std::clamp(readMacroCount(file), 0, kMacroEvents);
    return Entries(events.begin(), events.begin() + count);
}

/// Polls until the macro file at `path` holds exactly `expected`.
inline ::testing::AssertionResult fileHolds(const std::string& path, const Entries& expected)
{
    std::optional<Entries> seen;
    if (ProgramSession::waitFor([&] {
            seen = fileEntries(path);
            return seen == expected;
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << " holds "
                                         << (seen ? ::testing::PrintToString(*seen) : std::string("no macro"))
                                         << ", expected " << ::testing::PrintToString(expected);
}

/// Whether two pictures have the same colours in every pixel (whatever their formats and colour
/// spaces).
inline bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
        }
    }
    return true;
}

/// Whether the screen now shows something else than `before` (both read).
inline bool changedFrom(const QImage& now, const QImage& before)
{
    return !now.isNull() && !before.isNull() && !samePixels(now, before);
}

/// One row of a list as the screen shows it.
struct ShownRow {
    int icon = 0; // kBmpEventDown, _UP, _DELAY; 0 no icon; -1 an icon that is none of these
    bool highlighted = false;
    std::vector<bool> ink; // the pixels of its text, whatever its colours
};

/// The rows a list shows: every row from the top down to the first one without text.
inline std::vector<ShownRow> shownRows(const QImage& list)
{
    std::vector<ShownRow> rows;
    if (list.isNull())
        return rows;
    const QImage image = list.convertToFormat(QImage::Format_RGB32);
    const int height = SkinnedList::kRowHeight;
    // The text starts after the icon; the scroll bar on the right is left out.
    const int textLeft = 5 + SkinnedList::kIconSize;
    const int textRight = image.width() - 24;
    for (int top = 0; top + height <= image.height(); top += height) {
        ShownRow row;
        const QColor edge = image.pixelColor(1, top + height / 2);
        row.highlighted = edge.red() > 150 && edge.green() < 80 && edge.blue() < 80;
        // Text and icons are grey or white; both backgrounds (black and the red highlight) have
        // no green. Ink is what is at least half as bright as the brightest pixel of the row.
        int brightest = 0;
        for (int y = top; y < top + height; ++y) {
            for (int x = textLeft; x < textRight; ++x)
                brightest = std::max(brightest, qGreen(image.pixel(x, y)));
        }
        if (brightest < 100)
            break;
        for (int y = top; y < top + height; ++y) {
            for (int x = textLeft; x < textRight; ++x)
                row.ink.push_back(qGreen(image.pixel(x, y)) * 2 > brightest);
        }
        const QImage icon = image.copy(5, top, SkinnedList::kIconSize, SkinnedList::kIconSize);
        row.icon = -1;
        for (int resource : { kBmpEventDown, kBmpEventUp, kBmpEventDelay }) {
            if (samePixels(icon, eventIcon(resource)))
                row.icon = resource;
        }
        bool blank = true;
        for (int y = 0; y < icon.height() && blank; ++y) {
            for (int x = 0; x < icon.width() && blank; ++x)
                blank = qGreen(icon.pixel(x, y)) < 100;
        }
        if (row.icon == -1 && blank)
            row.icon = 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

/// How many text pixels two rows do not share; 0 for the same text.
inline int textDifference(const ShownRow& a, const ShownRow& b)
{
    if (a.ink.size() != b.ink.size())
        return static_cast<int>(std::max(a.ink.size(), b.ink.size()));
    int differing = 0;
    for (size_t i = 0; i < a.ink.size(); ++i)
        differing += a.ink[i] != b.ink[i];
    return differing;
}

inline bool sameText(const ShownRow& a, const ShownRow& b)
{
    return textDifference(a, b) <= 2;
}

inline int highlightedRow(const std::vector<ShownRow>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].highlighted)
            return static_cast<int>(i);
    }
    return -1;
}

inline int iconOf(const MacroEvent& event)
{
    return event.isDelay() ? kBmpEventDelay : (event.value & 1) ? kBmpEventDown : kBmpEventUp;
}

/// Whether the shown event rows are `entries`: one row each with its icon, equal texts exactly
/// where the entries' texts are equal, and the highlight on row `highlighted` (-1: none).
inline ::testing::AssertionResult showsEntries(
    const std::vector<ShownRow>& rows, const Entries& entries, int highlighted)
{
    if (rows.size() != entries.size())
        return ::testing::AssertionFailure()
            << "the list shows " << rows.size() << " rows for " << ::testing::PrintToString(entries);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].icon != iconOf(entries[i]))
            return ::testing::AssertionFailure()
                << "row " << i << " shows icon " << rows[i].icon << " for " << ::testing::PrintToString(entries[i]);
        for (size_t j = i + 1; j < rows.size(); ++j) {
            const bool equalTexts = eventText(entries[i]) == eventText(entries[j]);
            if (sameText(rows[i], rows[j]) != equalTexts)
                return ::testing::AssertionFailure()
                    << "rows " << i << " and " << j << (equalTexts ? " should" : " should not")
                    << " show the same text (" << textDifference(rows[i], rows[j]) << " pixels differ) for "
                    << ::testing::PrintToString(entries);
        }
    }
    if (highlightedRow(rows) != highlighted)
        return ::testing::AssertionFailure()
            << "row " << highlightedRow(rows) << " is highlighted, expected " << highlighted;
    return ::testing::AssertionSuccess();
}

/// A window the program shows besides its main window, in window coordinates.
struct ShownWindow {
    std::string id;
    QRect rect;
};

/// The program's shown windows other than its main window. (A message box has the main window's
/// title; the main window is the largest window at the window's corner.)
inline std::vector<ShownWindow> otherWindows(const ProgramSession& session)
{
    const std::string ids = session.xdotool("search --onlyvisible --class '^vexa-config$'");
    std::vector<ShownWindow> windows;
    size_t start = 0;
    while (start < ids.size()) {
        const size_t end = ids.find('\n', start);
        const std::string id = ids.substr(start, end - start);
        start = end == std::string::npos ? ids.size() : end + 1;
        const std::string shell = session.xdotool("getwindowgeometry --shell " + id);
        static const std::regex fields("X=(-?[0-9]+)\\s+Y=(-?[0-9]+)\\s+WIDTH=([0-9]+)\\s+HEIGHT=([0-9]+)");
        std::smatch m;
        if (id.empty() || !std::regex_search(shell, m, fields))
            continue;
        const QRect screen(std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[3].str()), std::stoi(m[4].str()));
        windows.push_back({ id, screen.translated(-session.windowOrigin()) });
    }
    const auto area = [](const ShownWindow& w) { return w.rect.width() * w.rect.height(); };
    const auto main = std::max_element(windows.begin(), windows.end(), [&](const ShownWindow& a, const ShownWindow& b) {
        return (a.rect.topLeft() == QPoint(0, 0)) < (b.rect.topLeft() == QPoint(0, 0))
            || ((a.rect.topLeft() == QPoint(0, 0)) == (b.rect.topLeft() == QPoint(0, 0)) && area(a) < area(b));
    });
    if (main != windows.end() && main->rect.topLeft() == QPoint(0, 0))
        windows.erase(main);
    return windows;
}

/// Waits until exactly one window besides the main window shows (a dialog or a menu).
inline std::optional<ShownWindow> waitForOtherWindow(const ProgramSession& session)
{
    std::vector<ShownWindow> windows;
    if (!ProgramSession::waitFor([&] {
            windows = otherWindows(session);
            return windows.size() == 1;
        }))
        return std::nullopt;
    return windows.front();
}

/// The shown windows besides the main one, for a failure message.
inline std::string describeOtherWindows(const ProgramSession& session)
{
    std::string text = "windows shown besides the main window:";
    for (const ShownWindow& w : otherWindows(session)) {
        text += " " + w.id + " at " + std::to_string(w.rect.x()) + "," + std::to_string(w.rect.y()) + " "
            + std::to_string(w.rect.width()) + "x" + std::to_string(w.rect.height());
    }
    return text;
}

inline bool waitUntilOnlyTheMainWindowShows(const ProgramSession& session)
{
    return ProgramSession::waitFor([&] { return otherWindows(session).empty(); });
}

/// Types `path` into the file name box of the file dialog `dialog` and presses Enter, as a
/// user who knows where the file goes.
inline void answerFileDialog(const ProgramSession& session, const ShownWindow& dialog, const std::string& path)
{
    session.xdotool("windowfocus --sync " + dialog.id + " key ctrl+a");
    session.xdotool("windowfocus --sync " + dialog.id + " type --delay 15 '" + path + "'");
    session.xdotool("windowfocus --sync " + dialog.id + " key Return");
}

/// Whether the keyboard service is attached to the keyboard; it lets go while the recorder
/// listens, so this tells when a recorder mode began and ended.
inline bool waitForAttached(const ProgramSession& session, bool attached)
{
    const QString field = attached ? QStringLiteral("\"attached\":true") : QStringLiteral("\"attached\":false");
    return ProgramSession::waitFor([&] { return session.serviceStatus().contains(field); });
}

} // namespace vexa::test
