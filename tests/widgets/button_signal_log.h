#pragma once

#include "widgets/skinned_button.h"

#include <QObject>

#include <string>
#include <tuple>
#include <vector>

namespace vexa::testing {

/// Records what skinned buttons report, in the order a window connected to them hears it: the
/// steps of a drag and the command at once, the rest queued (after the input that caused it).
class ButtonSignalLog : public QObject {
public:
    using Entry = std::tuple<std::string, int, int>; // signal, first argument, second argument

    void listen(SkinnedButton* button)
    {
        connect(button, &SkinnedButton::activated, this, [this, button] { add("activated", idOf(button), 0); });
        connect(button, &SkinnedButton::dragBegan, this, [this](int value) { add("dragBegan", value, 0); });
        connect(button, &SkinnedButton::dragHovered, this,
            [this](int number, int value) { add("dragHovered", number, value); });
        connect(button, &SkinnedButton::dragLeft, this, [this](int value) { add("dragLeft", value, 0); });
        connect(button, &SkinnedButton::numberDropped, this,
            [this](int number, int value) { add("numberDropped", number, value); }, Qt::QueuedConnection);
        connect(button, &SkinnedButton::dragEnded, this,
            [this, button](bool clickFollows) { add("dragEnded", clickFollows ? idOf(button) : 0, 0); },
            Qt::QueuedConnection);
        connect(button, &SkinnedButton::pointerMoved, this,
            [this](QPoint pos) { moves.push_back(pos); }, Qt::QueuedConnection);
    }

    std::vector<Entry> named(const std::string& name) const
    {
        std::vector<Entry> found;
        for (const Entry& entry : entries)
            if (std::get<0>(entry) == name)
                found.push_back(entry);
        return found;
    }

    std::vector<Entry> entries;
    std::vector<QPoint> moves; // pointerMoved, in screen coordinates

private:
    /// The button's drop value stands for it in the entries.
    static int idOf(const SkinnedButton* button) { return 1000 + button->dropValue(); }
    void add(const char* name, int a, int b) { entries.emplace_back(name, a, b); }
};

} // namespace vexa::testing
