#pragma once

// Reports of the main window's controls, given the way the controls give them, for tests that
// look at what the window makes of them. Real input on the controls is tested with the controls
// and on the running program.
#include "support/qt_test_support.h"
#include "ui/main_skin.h"
#include "ui/main_window.h"
#include "widgets/key_button.h"
#include "widgets/shaped_button.h"
#include "widgets/skinned_list.h"
#include "widgets/skinned_push_button.h"

#include <gtest/gtest.h>

namespace vexa::testing {

/// A click on `control`, as the window takes it once the control reports it.
inline void press(MainWindow& w, QWidget* control)
{
    ASSERT_NE(control, nullptr);
    w.runCommand(control);
}

/// Drag number `number` (a macro's, or a key's) dropped on `key`, as the key reports it; handled
/// as the window handles it: after the input.
inline void dropOn(KeyButton* key, int number)
{
    ASSERT_NE(key, nullptr);
    Q_EMIT key->numberDropped(number, key->dropValue());
    drainPosted();
}

/// A drag from `key` has begun.
inline void beginDrag(KeyButton* key)
{
    Q_EMIT key->dragBegan(key->dropValue());
}

/// Drag number `number` is over `key`.
inline void hoverDrag(KeyButton* key, int number)
{
    Q_EMIT key->dragHovered(number, key->dropValue());
}

/// The drag has left `key`.
inline void leaveDrag(KeyButton* key)
{
    Q_EMIT key->dragLeft(key->dropValue());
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
    Q_EMIT w.skin().macro.nameList->rowClicked(row);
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
