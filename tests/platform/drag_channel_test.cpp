#include "platform/drag_channel.h"
#include "support/qt_test_support.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vexa {
namespace {

// A window that begins a drag of `text` when pressed and remembers how the drag ended.
class Source : public QWidget {
public:
    using QWidget::QWidget;
    QString text = QStringLiteral("205");
    QPixmap image;
    std::optional<Qt::DropAction> action;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        DragChannel::instance().begin(this, DragData { text }, Qt::CopyAction, event->globalPosition().toPoint(), image,
            [this](Qt::DropAction a, QPoint) { action = a; });
    }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// Records the callbacks it gets; accepts when `accept` is set.
class Target : public DropTarget {
public:
    bool accept = true;
    QStringList calls;

    Qt::DropAction dragEnter(
        QWidget*, const DragData& data, Qt::MouseButtons, Qt::KeyboardModifiers, QPoint point) override
    {
        calls << QStringLiteral("enter %1 %2,%3").arg(data.unicodeText.value_or("-")).arg(point.x()).arg(point.y());
        return Qt::IgnoreAction;
    }
    Qt::DropAction dragOver(QWidget*, const DragData&, Qt::MouseButtons, Qt::KeyboardModifiers, QPoint) override
    {
        calls << QStringLiteral("over");
        return accept ? Qt::CopyAction : Qt::IgnoreAction;
    }
    void dragLeave(QWidget*) override { calls << QStringLiteral("leave"); }
    Qt::DropAction drop(QWidget*, const DragData& data, Qt::DropAction action, QPoint point) override
    {
        calls << QStringLiteral("drop %1 %2 %3,%4")
                     .arg(*data.unicodeText)
                     .arg(static_cast<int>(action))
                     .arg(point.x())
                     .arg(point.y());
        return action;
    }
};

class DragChannelTest : public ::testing::Test {
protected:
    QWidget window;
    Source* source = new Source(&window);
    QWidget* targetWindow = new QWidget(&window);
    QWidget* inner = new QWidget(targetWindow); // a child of the target window, not registered
    QWidget* disabled = new QWidget(&window);
    Target target;
    Target disabledTarget;

    void SetUp() override
    {
        window.setGeometry(100, 100, 400, 100);
        source->setGeometry(0, 0, 100, 100);
        targetWindow->setGeometry(200, 0, 100, 100);
        inner->setGeometry(50, 50, 20, 20);
        disabled->setGeometry(300, 0, 100, 100);
        disabled->setEnabled(false);
        DragChannel::instance().registerTarget(targetWindow, &target);
        DragChannel::instance().registerTarget(disabled, &disabledTarget);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        DragChannel::instance().cancel();
        DragChannel::instance().revokeTarget(targetWindow);
        DragChannel::instance().revokeTarget(disabled);
    }
    QWindow* handle() { return window.windowHandle(); }
};

TEST_F(DragChannelTest, DropOnAnAcceptingTargetEndsWithItsEffect)
{
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(DragChannel::instance().isActive());
    QTest::mouseMove(handle(), QPoint(50, 10)); // past the start distance, over the source
    EXPECT_TRUE(DragChannel::instance().isDragging());
    QTest::mouseMove(handle(), QPoint(230, 40));
    QTest::mouseMove(handle(), QPoint(240, 45));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(240, 45));
    EXPECT_EQ(target.calls, QStringList({ "enter 205 30,40", "over", "over", "over", "drop 205 1 40,45" }));
    ASSERT_TRUE(source->action.has_value());
    EXPECT_EQ(*source->action, Qt::CopyAction);
    EXPECT_EQ(source->releases, 0); // the drag took the release
    EXPECT_FALSE(DragChannel::instance().isActive());
}

TEST_F(DragChannelTest, ChildrenOfATargetBelongToIt)
{
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(handle(), QPoint(255, 55)); // over the unregistered child
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(255, 55));
    EXPECT_EQ(target.calls.value(0), "enter 205 55,55");
    EXPECT_EQ(target.calls.last(), "drop 205 1 55,55");
}

TEST_F(DragChannelTest, AReleaseBeforeTheStartDistanceIsNoDrag)
{
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(handle(), QPoint(12, 11));
    EXPECT_FALSE(DragChannel::instance().isDragging());
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(12, 11));
    EXPECT_TRUE(target.calls.isEmpty());
    EXPECT_EQ(source->action, std::optional<Qt::DropAction>(Qt::IgnoreAction));
}

TEST_F(DragChannelTest, ARefusingTargetHearsLeaveInsteadOfDrop)
{
    target.accept = false;
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(handle(), QPoint(230, 40));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(230, 40));
    EXPECT_EQ(target.calls, QStringList({ "enter 205 30,40", "over", "over", "leave" }));
    EXPECT_EQ(source->action, std::optional<Qt::DropAction>(Qt::IgnoreAction));
}

TEST_F(DragChannelTest, LeavingATargetAndDisabledWindowsTakeNoPart)
{
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(handle(), QPoint(230, 40));
    QTest::mouseMove(handle(), QPoint(330, 40)); // the disabled target
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(330, 40));
    EXPECT_EQ(target.calls, QStringList({ "enter 205 30,40", "over", "leave" }));
    EXPECT_TRUE(disabledTarget.calls.isEmpty());
    EXPECT_EQ(source->action, std::optional<Qt::DropAction>(Qt::IgnoreAction));
}

TEST_F(DragChannelTest, EscapeCancelsAndADragImageFollowsThePointer)
{
    QPixmap image(8, 8);
    image.fill(Qt::red);
    source->image = image;
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(DragChannel::instance().imageWindow(), nullptr); // not before the drag starts
    QTest::mouseMove(handle(), QPoint(230, 40));
    QWidget* shown = DragChannel::instance().imageWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pos(), window.mapToGlobal(QPoint(230, 40)));
    // The image under the pointer does not hide the target.
    EXPECT_EQ(target.calls.value(0), "enter 205 30,40");
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(DragChannel::instance().isActive());
    EXPECT_EQ(DragChannel::instance().imageWindow(), nullptr);
    EXPECT_EQ(target.calls.last(), "leave");
    EXPECT_EQ(source->action, std::optional<Qt::DropAction>(Qt::IgnoreAction));
}

TEST_F(DragChannelTest, TheWindowPressedOnHearsTheLeaveHoweverTheDragLeavesIt)
{
    // The source takes drops too, as a key button does.
    Target sourceTarget;
    DragChannel::instance().registerTarget(source, &sourceTarget);
    struct Case {
        const char* name;
        QPoint press;
        std::vector<QPoint> moves;
        QPoint release;
        QStringList sourceCalls;
        QString targetLast;
    };
    const std::vector<Case> cases {
        { "2 px inside the right edge, 2 px a step", { 98, 50 },
            { { 100, 50 }, { 102, 50 }, { 104, 50 }, { 106, 50 }, { 108, 50 }, { 110, 50 } }, { 110, 50 },
            { "enter 205 98,50", "over", "leave" }, {} },
        { "one fast move onto the target", { 50, 50 }, { { 240, 45 } }, { 240, 45 },
            { "enter 205 50,50", "over", "leave" }, "drop 205 1 40,45" },
        { "a release far away with no move seen", { 50, 50 }, {}, { 240, 45 }, { "enter 205 50,50", "over", "leave" },
            "drop 205 1 40,45" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sourceTarget.calls.clear();
        target.calls.clear();
        QTest::mousePress(handle(), Qt::LeftButton, {}, c.press);
        for (QPoint p : c.moves)
            QTest::mouseMove(handle(), p);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, c.release);
        EXPECT_EQ(sourceTarget.calls, c.sourceCalls);
        EXPECT_EQ(target.calls.value(target.calls.size() - 1), c.targetLast);
    }
    DragChannel::instance().revokeTarget(source);
}

TEST_F(DragChannelTest, ASecondDragCannotBeginWhileOneRuns)
{
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(DragChannel::instance().begin(source, {}, Qt::CopyAction, {}, {}, nullptr));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(10, 10));
}

} // namespace
} // namespace vexa
