#include "platform/drag_channel.h"
#include "support/qt_test_support.h"
#include "widgets/key_button.h"
#include "widgets/skinned_list.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vexa {
namespace {

using namespace vexa::testing;

class SkinnedListTest : public ::testing::Test {
protected:
    QWidget window;
    SkinnedList* list = new SkinnedList(&window);
    QSignalSpy clicks { list, &SkinnedList::rowClicked };
    QSignalSpy rightClicks { list, &SkinnedList::rowRightClicked };
    QSignalSpy edits { list, &SkinnedList::delayEdited };
    QSignalSpy ends { list, &SkinnedList::dragEnded };

    void SetUp() override
    {
        window.resize(300, 300);
        list->setGeometry(10, 10, 200, 14 * 8);
        list->setColors(QColor(200, 200, 200), Qt::white, QColor(200, 0, 0), Qt::black);
        list->setRightClickReport(true);
        list->setSelectionStyle(true);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void addRows(int n)
    {
        for (int i = 0; i < n; ++i)
            list->addRow(QStringLiteral("row %1").arg(i));
    }
    QPoint rowPoint(int row) { return QPoint(20, row * SkinnedList::kRowHeight + 5); }
    void pressLeft(QPoint at) { QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at); }
    void releaseLeft(QPoint at) { QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at); }
    // Leftmost column of row `row` whose pixels differ from the background.
    int firstInkColumn(int row)
    {
        list->doItemsLayout();
        const QImage shown = list->viewport()->grab().toImage();
        for (int x = 0; x < shown.width(); ++x)
            for (int y = row * 14; y < row * 14 + 14; ++y)
                if (shown.pixelColor(x, y) != QColor(Qt::black))
                    return x;
        return -1;
    }
};

TEST_F(SkinnedListTest, ADisabledListKeepsItsDarkBackgroundAndAnEmptyOneShowsNoScrollHandle)
{
    // Nothing to scroll: the scroll bar stays, without a handle to drag.
    EXPECT_FALSE(list->verticalScrollBar()->isEnabled());
    addRows(3);
    EXPECT_FALSE(list->verticalScrollBar()->isEnabled());
    addRows(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->isEnabled(); }));
    list->clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->verticalScrollBar()->isEnabled(); }));

    // Disabled (the macro list while recording), below its rows it shows the list's own black,
    // not a light panel.
    addRows(2);
    list->setEnabled(false);
    const QImage shown = list->viewport()->grab().toImage();
    const QPoint belowRows(20, SkinnedList::kRowHeight * 4);
    ASSERT_LT(belowRows.y(), shown.height());
    EXPECT_EQ(shown.pixelColor(belowRows), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(20, SkinnedList::kRowHeight / 2 - 6), QColor(Qt::black));
    list->setEnabled(true);
}

TEST_F(SkinnedListTest, ALeftPressReportsTheNearestRowAndSelectsIt)
{
    addRows(3);
    pressLeft(rowPoint(1));
    releaseLeft(rowPoint(1));
    pressLeft(QPoint(20, 100)); // below the last row
    releaseLeft(QPoint(20, 100));
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    EXPECT_EQ(clicks[1][0].toInt(), 2);
    EXPECT_EQ(list->currentRow(), 2);
    // Without drag, every press also ends a drag that never began.
    ASSERT_EQ(ends.size(), 2);
    EXPECT_FALSE(ends[0][0].toBool());
}

TEST_F(SkinnedListTest, NearestRowFollowsScrolling)
{
    addRows(20);
    list->doItemsLayout();
    list->verticalScrollBar()->setValue(5);
    ASSERT_EQ(list->verticalScrollBar()->value(), 5);
    EXPECT_EQ(list->nearestRow(QPoint(5, 3)), 5);
    EXPECT_EQ(list->nearestRow(QPoint(5, 14 * 3 + 1)), 8);
    EXPECT_EQ(list->nearestRow(QPoint(5, 5000)), 19);
    SkinnedList empty(&window);
    EXPECT_EQ(empty.nearestRow(QPoint(5, 5)), -1);
}

TEST_F(SkinnedListTest, ALockedListIgnoresClicksAndKeysAndTypingNeverMovesTheSelection)
{
    addRows(4);
    list->setCurrentRow(1);
    list->setLocked(true);
    pressLeft(rowPoint(3));
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowPoint(2));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(clicks.size() + rightClicks.size() + edits.size() + ends.size(), 0);
    EXPECT_EQ(list->currentRow(), 1);
    list->setLocked(false);
    QTest::keyClick(list, Qt::Key_R); // no search by the first letter
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(clicks.size(), 0);
}

TEST_F(SkinnedListTest, NavigationKeysChooseARowAsAClickDoes)
{
    addRows(20); // the list shows 8 rows: a page moves by 7
    struct Case {
        const char* name;
        int from; // the selected row before the key; -1: none
        Qt::Key key;
        int chosen; // -1: nothing is reported
    };
    const Case cases[] = {
        { "Down", 4, Qt::Key_Down, 5 },
        { "Up", 4, Qt::Key_Up, 3 },
        { "Down without a selection takes the first row", -1, Qt::Key_Down, 0 },
        { "Up without a selection takes the first row", -1, Qt::Key_Up, 0 },
        { "Down on the last row stays", 19, Qt::Key_Down, -1 },
        { "Up on the first row stays", 0, Qt::Key_Up, -1 },
        { "Home", 9, Qt::Key_Home, 0 },
        { "End", 3, Qt::Key_End, 19 },
        { "PageDown", 2, Qt::Key_PageDown, 9 },
        { "PageDown near the end stops at the last row", 15, Qt::Key_PageDown, 19 },
        { "PageUp", 12, Qt::Key_PageUp, 5 },
        { "PageUp near the top stops at the first row", 3, Qt::Key_PageUp, 0 },
    };
    list->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->clearSelection();
        list->setCurrentRow(c.from);
        clicks.clear();
        QTest::keyClick(list, c.key);
        if (c.chosen < 0) {
            EXPECT_EQ(clicks.size(), 0);
            EXPECT_EQ(list->currentRow(), c.from);
            continue;
        }
        ASSERT_EQ(clicks.size(), 1);
        EXPECT_EQ(clicks[0][0].toInt(), c.chosen);
        EXPECT_EQ(list->currentRow(), c.chosen);
        EXPECT_TRUE(list->item(c.chosen)->isSelected());
        // The chosen row is brought into sight.
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(c.chosen))));
    }
    EXPECT_EQ(ends.size(), 0); // keys start no drag
}

TEST_F(SkinnedListTest, RightReleasesAreReportedOnlyWhenReportingIsOn)
{
    addRows(4);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowPoint(2));
    ASSERT_EQ(rightClicks.size(), 1);
    EXPECT_EQ(rightClicks[0][0].toInt(), 2);
    EXPECT_EQ(list->currentRow(), 2);
    list->setRightClickReport(false);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowPoint(3));
    EXPECT_EQ(rightClicks.size(), 1);
    EXPECT_EQ(list->currentRow(), 2);
}

TEST_F(SkinnedListTest, TheHotRowFollowsThePointerInHoverStyle)
{
    list->setSelectionStyle(false);
    addRows(4);
    sendMouse(list->viewport(), QEvent::MouseMove, rowPoint(2), Qt::NoButton);
    EXPECT_EQ(list->hotRow(), 2);
    const QImage shown = list->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(150, 2 * 14 + 1), QColor(200, 0, 0));
    EXPECT_EQ(shown.pixelColor(150, 1 * 14 + 1), QColor(Qt::black));
    sendMouse(list->viewport(), QEvent::MouseMove, QPoint(20, 100), Qt::NoButton);
    EXPECT_EQ(list->hotRow(), -1);
}

TEST_F(SkinnedListTest, IconsAndTextIndents)
{
    list->addRow(QStringLiteral("plain"), 0);
    list->addRow(QStringLiteral("marked"), 1);
    list->addRow(QStringLiteral("A"), kBmpEventDown);
    list->setSelectionStyle(true);
    const int plain = firstInkColumn(0);
    EXPECT_GE(plain, 8);
    EXPECT_LT(plain, 12);
    // Item data 1: no icon, but the text is indented as if there were one.
    EXPECT_GE(firstInkColumn(1), 28);
    // A real icon is drawn from left + 5 (its own first column is black).
    EXPECT_GE(firstInkColumn(2), 5);
    EXPECT_LT(firstInkColumn(2), 8);
    list->setNoTextIndent(true);
    EXPECT_LT(firstInkColumn(0), 4);
    EXPECT_GE(firstInkColumn(1), 12);
    EXPECT_LT(firstInkColumn(1), 16);
}

TEST_F(SkinnedListTest, EventRowsTakeTheTextAndIconOfTheirEntry)
{
    list->addEventRow({ 250, kMacroDelayCode });
    list->addEventRow({ 1, 0x1E });
    list->addEventRow({ 0, 0x1E });
    EXPECT_EQ(list->rowText(0), QStringLiteral("250 MS"));
    EXPECT_EQ(list->rowData(0), kBmpEventDelay);
    EXPECT_EQ(list->rowData(1), kBmpEventDown);
    EXPECT_EQ(list->rowData(2), kBmpEventUp);
    EXPECT_EQ(list->rowText(1), list->rowText(2));
}

TEST_F(SkinnedListTest, TheDelayEditorCommitsWithEnter)
{
    struct Case {
        QString typed; // keys typed over the selected text; "\b" clears it
        QString row;
        int value;
    };
    const Case cases[] = {
        { QString(), QStringLiteral("250 MS"), 250 }, { QStringLiteral("1200"), QStringLiteral("1200 MS"), 1200 },
        { QStringLiteral("\b"), QStringLiteral("0 MS"), 0 },
        { QStringLiteral("9x8"), QStringLiteral("98 MS"), 98 }, // digits only
        { QStringLiteral("123456789"), QStringLiteral("1234567 MS"), 1234567 }, // at most 7
    };
    for (const Case& c : cases) {
        list->clear();
        edits.clear();
        list->addRow(QStringLiteral("A"), kBmpEventDown);
        list->addRow(QStringLiteral("250 MS"), kBmpEventDelay);
        list->setCurrentRow(1);
        list->openDelayEditor();
        DelayEditor* editor = list->delayEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(list->editedRow(), 1);
        EXPECT_EQ(editor->text(), QStringLiteral("250 MS"));
        EXPECT_EQ(editor->selectedText(), QStringLiteral("250 MS"));
        EXPECT_EQ(editor->geometry(), list->visualItemRect(list->item(1)));
        if (c.typed == QStringLiteral("\b"))
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (!c.typed.isEmpty())
            QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(list->delayEditor(), nullptr);
        EXPECT_EQ(list->editedRow(), -1);
        EXPECT_EQ(list->rowText(1), c.row);
        EXPECT_EQ(list->rowData(1), kBmpEventDelay);
        EXPECT_EQ(list->currentRow(), 1);
        ASSERT_EQ(edits.size(), 1);
        EXPECT_EQ(edits[0][0].toInt(), c.value);
        EXPECT_EQ(edits[0][1].toInt(), 1);
        edits.clear();
    }
}

TEST_F(SkinnedListTest, EscapeLeavesTheRowAndClicksDoNotCloseTheEditor)
{
    list->addRow(QStringLiteral("250 MS"), kBmpEventDelay);
    list->addRow(QStringLiteral("B"), kBmpEventUp);
    list->setCurrentRow(0);
    list->openDelayEditor();
    DelayEditor* editor = list->delayEditor();
    ASSERT_NE(editor, nullptr);
    list->openDelayEditor(); // one editor at most
    EXPECT_EQ(list->delayEditor(), editor);
    QTest::keyClicks(editor, "77");
    pressLeft(rowPoint(1));
    releaseLeft(rowPoint(1));
    EXPECT_EQ(list->delayEditor(), editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(list->delayEditor(), nullptr);
    EXPECT_EQ(list->rowText(0), QStringLiteral("250 MS"));
    EXPECT_EQ(list->currentRow(), 0);
    drainPosted();
    EXPECT_EQ(edits.size(), 0);
}

TEST_F(SkinnedListTest, NewRowsCloseTheEditorWithoutAChange)
{
    struct Case {
        const char* name;
        std::function<void(SkinnedList&)> change;
    };
    const std::vector<Case> cases {
        { "rows replaced",
            [](SkinnedList& l) {
                l.clear();
                l.addRow(QStringLiteral("900 MS"), kBmpEventDelay);
                l.addRow(QStringLiteral("C"));
            } },
        { "a row inserted above", [](SkinnedList& l) { l.insertRowAt(0, QStringLiteral("C"), kBmpEventDown); } },
        { "a row taken", [](SkinnedList& l) { delete l.takeItem(1); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->clear();
        list->addRow(QStringLiteral("250 MS"), kBmpEventDelay);
        list->addRow(QStringLiteral("B"), kBmpEventUp);
        list->setCurrentRow(0);
        list->openDelayEditor();
        QPointer<DelayEditor> editor = list->delayEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "999");
        c.change(*list);
        EXPECT_EQ(list->delayEditor(), nullptr);
        EXPECT_EQ(list->editedRow(), -1);
        ASSERT_TRUE(editor.isNull() || editor->isHidden());
        if (editor)
            QTest::keyClick(editor, Qt::Key_Return); // a key still on its way to the closing editor
        drainPosted();
        EXPECT_EQ(edits.size(), 0);
        EXPECT_FALSE(list->rowText(0).startsWith(QStringLiteral("999")));
    }
}

TEST_F(SkinnedListTest, NoSelectionNoEditor)
{
    list->addRow(QStringLiteral("250 MS"), kBmpEventDelay);
    list->openDelayEditor();
    EXPECT_EQ(list->delayEditor(), nullptr);
    EXPECT_EQ(list->editedRow(), -1);
}

// The macro name list beside a key button, in one window, as on the keys page.
class SkinnedListDragTest : public ::testing::Test {
protected:
    QWidget window;
    SkinnedList* names = new SkinnedList(&window);
    KeyButton* key = new KeyButton(&window);
    QSignalSpy clicks { names, &SkinnedList::rowClicked };
    QSignalSpy ends { names, &SkinnedList::dragEnded };
    QSignalSpy keyEnds { key, &SkinnedButton::dragEnded };
    QSignalSpy hovers { key, &SkinnedButton::dragHovered };
    QSignalSpy leaves { key, &SkinnedButton::dragLeft };
    QSignalSpy drops { key, &SkinnedButton::numberDropped };

    void SetUp() override
    {
        window.setGeometry(50, 50, 400, 200);
        names->setGeometry(10, 10, 150, 140);
        for (const char* name : { "alpha", "beta", "gamma", "delta" })
            names->addRow(QString::fromLatin1(name));
        names->setDragEnabled(true);
        names->setValueBase(200);
        names->setDropRange(0, 2000);
        key->setGeometry(250, 50, 40, 40);
        key->setDropValue(10);
        key->setDropRange(0, 2000);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { DragChannel::instance().cancel(); }
    QWindow* handle() { return window.windowHandle(); }
    QPoint rowInWindow(int row) { return QPoint(30, 10 + row * 14 + 5); }
};

TEST_F(SkinnedListDragTest, DraggingTheThirdNameOntoAKeyDropsItsNumber)
{
    QTest::mousePress(handle(), Qt::LeftButton, {}, rowInWindow(2));
    QTest::mouseMove(handle(), QPoint(120, 50));
    QTest::mouseMove(handle(), QPoint(260, 60));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(265, 65));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 2);
    ASSERT_FALSE(hovers.isEmpty());
    EXPECT_EQ(hovers[0][0].toInt(), 202);
    EXPECT_EQ(hovers[0][1].toInt(), 10);
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops[0][0].toInt(), 202);
    EXPECT_EQ(drops[0][1].toInt(), 10);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0][0].toBool()); // a target took the drop
    EXPECT_EQ(names->currentRow(), 2);
}

TEST_F(SkinnedListDragTest, AFilteredListDragsTheMacroItsRowShows)
{
    names->setDragNumber([](int row) { return 200 + (row == 0 ? 3 : row); });
    QTest::mousePress(handle(), Qt::LeftButton, {}, rowInWindow(0));
    QTest::mouseMove(handle(), QPoint(260, 60));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(260, 60));
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops[0][0].toInt(), 203);
}

TEST_F(SkinnedListDragTest, ADropOutsideAnyKeyEndsWithoutASource)
{
    QTest::mousePress(handle(), Qt::LeftButton, {}, rowInWindow(1));
    QTest::mouseMove(handle(), QPoint(350, 170));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(350, 170));
    EXPECT_EQ(drops.size(), 0);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0][0].toBool());
}

TEST_F(SkinnedListDragTest, TheListTakesNoDrops)
{
    key->setDragSource(true);
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(260, 60));
    QTest::mouseMove(handle(), QPoint(280, 80)); // the drag starts over the key itself
    QTest::mouseMove(handle(), rowInWindow(1));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, rowInWindow(1));
    EXPECT_EQ(drops.size(), 0);
    ASSERT_EQ(keyEnds.size(), 1);
    EXPECT_FALSE(keyEnds[0][0].toBool());
    // The key heard it leave: the main window unbinds it.
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(leaves[0][0].toInt(), 10);
}

} // namespace
} // namespace vexa
