#pragma once

// Reports of the main window's controls, given the way the controls give them, for tests that
// look at what the window makes of them. Real input on the controls is tested with the controls
// and on the running program.
#include "ui/main_skin.h"
#include "ui/main_window.h"
#include "widgets/key_button.h"
#include "widgets/skinned_list.h"
#include "support/qt_test_support.h"

namespace vexa::testing {

/// The key button that reports for `key`; any key button when there is none (the report then
/// names a key that does not exist).
inline KeyButton* keyButtonFor(MainWindow& w, int key)
{
    if (key >= 0 && key < KEY_COUNT && w.skin().KeyButtons[key])
        return w.skin().KeyButtons[key];
    return w.skin().KeyButtons[0];
}

/// `number` dropped on `key`, handled as the window handles it: after the input.
inline void dropNumber(MainWindow& w, int number, int key)
{
    Q_EMIT keyButtonFor(w, key)->numberDropped(number, key);
    drainPosted();
}

inline void beginDrag(MainWindow& w, int key)
{
    Q_EMIT keyButtonFor(w, key)->dragBegan(key);
}

inline void hoverDrag(MainWindow& w, int number, int key)
{
    Q_EMIT keyButtonFor(w, key)->dragHovered(number, key);
}

inline void leaveDrag(MainWindow& w, int key)
{
    Q_EMIT keyButtonFor(w, key)->dragLeft(key);
}

/// The press on `button` has ended; `clickFollows` when a drop was taken and a click follows.
inline void endDrag(SkinnedButton* button, bool clickFollows)
{
    Q_EMIT button->dragEnded(clickFollows);
    drainPosted();
}

/// A left press on row `row` of the macro name list, as the list reports it.
inline void clickNameRow(MainWindow& w, int row)
{
    Q_EMIT w.skin().macroNameList->rowClicked(row);
    drainPosted();
}

/// The menu's item at `position` chosen.
inline void chooseMenuItem(MainWindow& w, int position)
{
    Q_EMIT w.menu()->chosen(position);
    drainPosted();
}

/// Row `row` chosen in the macro picker.
inline void chooseInPicker(MainWindow& w, int row)
{
    Q_EMIT w.macroPicker()->macroChosen(row);
    drainPosted();
}

} // namespace vexa::testing
