#include "widgets/horizontal_image_slider.h"
#include "widgets/vertical_image_slider.h"
#include "widgets/slider_math.h"
#include "platform/window_messages.h"
#include "qt_message_log.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace vexa {
namespace {

using namespace vexa::testing;

TEST(SliderMath, HorizontalValuesAndPositions)
{
    struct Case {
        int left, right, thumb, min, max, value, position;
    };
    // Travel of 100 pixels for a 10-pixel thumb: value 5 of 0..10 sits 45 pixels in.
    const Case cases[] = {
        { 0, 100, 10, 0, 10, 5, 45 },
        { 0, 100, 10, 0, 10, 0, 0 },
        { 0, 100, 10, 0, 10, 10, 90 },
        { 20, 120, 10, 0, 10, 5, 65 },
        { 0, 265, 10, 0, 255, 128, 128 },
        { 0, 50, 10, 1, 5, 3, 20 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slider::horizontalPosition(c.value, c.left, c.right, c.thumb, c.min, c.max), c.position);
        EXPECT_EQ(slider::horizontalValue(c.position, c.left, c.right, c.thumb, c.min, c.max), c.value);
    }
    // Beyond either end the value is held at the range.
    EXPECT_EQ(slider::horizontalValue(150, 0, 100, 10, 0, 10), 10);
    EXPECT_EQ(slider::horizontalValue(-30, 0, 100, 10, 0, 10), 0);
    // A thumb as wide as the travel, or a range of one value, divides by nothing.
    EXPECT_EQ(slider::horizontalValue(0, 0, 10, 10, 0, 10), 0);
    EXPECT_EQ(slider::horizontalPosition(4, 7, 100, 10, 4, 4), 7);
}

TEST(SliderMath, VerticalHasTheMaximumAtTheTop)
{
    struct Case {
        int top, bottom, thumb, min, max, value, position;
    };
    const Case cases[] = {
        { 0, 158, 10, 0, 148, 148, 0 },
        { 0, 158, 10, 0, 148, 0, 148 },
        { 0, 158, 10, 0, 148, 74, 74 },
        { 0, 110, 10, 0, 10, 7, 30 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slider::verticalPosition(c.value, c.top, c.bottom, c.thumb, c.min, c.max), c.position);
        EXPECT_EQ(slider::verticalValue(c.position, c.top, c.bottom, c.thumb, c.min, c.max), c.value);
    }
    EXPECT_EQ(slider::verticalValue(500, 0, 110, 10, 0, 10), 0);
    EXPECT_EQ(slider::verticalValue(5, 0, 10, 20, 0, 10), 0); // travel of no length counts as 1
}

TEST(SliderMath, TrackClicksAndTheUnsignedLimit)
{
    struct Case {
        int point, length, min, max, horizontal, vertical;
    };
    const Case cases[] = {
        { 0, 100, 0, 10, 0, 10 },
        { 50, 100, 0, 10, 5, 5 },
        { 99, 100, 0, 10, 9, 1 },
        { 120, 100, 0, 10, 10, 0 },
        { 50, 100, 1, 5, 3, 3 },
        { 10, 0, 0, 10, 0, 10 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slider::horizontalClickValue(c.point, c.length, c.min, c.max), c.horizontal);
        EXPECT_EQ(slider::verticalClickValue(c.point, c.length, c.min, c.max), c.vertical);
    }
    EXPECT_EQ(slider::clampUnsigned(-1, 0, 148), 148);
    EXPECT_EQ(slider::clampUnsigned(200, 0, 148), 148);
    EXPECT_EQ(slider::clampUnsigned(3, 5, 148), 5);
    EXPECT_EQ(slider::clampUnsigned(70, 0, 148), 70);
}

class SliderTest : public ::testing::Test {
protected:
    MessageLog parent;
    QImage track = solid(110, 20, Qt::darkGray);
    QImage thumb = solid(10, 10, Qt::yellow);

    std::optional<WindowMessage> lastChange()
    {
        drainPosted();
        const auto changes = parent.withNumber(WM_SLIDER_CHANGED);
        if (changes.empty())
            return std::nullopt;
        return changes.back();
    }
};

TEST_F(SliderTest, DraggingTheHorizontalThumbReportsThroughTheBar)
{
    HorizontalImageSlider bar(&parent, 10006, QRect(10, 10, 110, 20), track, thumb);
    bar.setRange(0, 10);
    EXPECT_EQ(bar.thumb()->pos(), QPoint(0, 5)); // created at the minimum, centred
    bar.SetPos(5);
    EXPECT_EQ(bar.thumb()->x(), 50);
    HorizontalSliderThumb* t = bar.thumb();
    sendMouse(t, QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(t, QEvent::MouseMove, QPoint(500, 9), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(t->pos(), QPoint(100, 5)); // held in its travel, y fixed
    sendMouse(t, QEvent::MouseButtonRelease, QPoint(5, 5));
    auto change = lastChange();
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->wParam, 10);
    EXPECT_EQ(change->lParam, 10006);

    sendMouse(t, QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(t, QEvent::MouseMove, QPoint(-400, 5), Qt::NoButton, Qt::LeftButton);
    sendMouse(t, QEvent::MouseButtonRelease, QPoint(5, 5));
    change = lastChange();
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->wParam, 0);
    EXPECT_EQ(bar.value(), 0);
}

TEST_F(SliderTest, ClickingTheTrackMovesTheThumbAndReports)
{
    HorizontalImageSlider bar(&parent, 10005, QRect(0, 0, 110, 20), track, thumb);
    bar.setRange(1, 5);
    sendMouse(&bar, QEvent::MouseButtonPress, QPoint(66, 10));
    sendMouse(&bar, QEvent::MouseButtonRelease, QPoint(66, 10));
    const auto change = lastChange();
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->wParam, 3); // 1 + 66 * 4 / 110
    EXPECT_EQ(change->lParam, 10005);
    EXPECT_EQ(bar.value(), 3);
    EXPECT_EQ(bar.thumb()->x(), 50);
}

// A parent window that counts the presses passed on to it.
class PressLog : public MessageLog {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(SliderTrack, APressOnEitherTrackStaysWithTheSlider)
{
    PressLog parent;
    HorizontalImageSlider horizontal(
        &parent, 10006, QRect(0, 0, 110, 20), solid(110, 20, Qt::darkGray), solid(10, 10, Qt::yellow));
    VerticalImageSlider vertical(&parent, QRect(120, 0, 20, 158), solid(20, 158, Qt::darkGray), solid(10, 10, Qt::yellow));
    vertical.setRange(0, 148);
    // Both thumbs rest at their minimum; the points lie on the tracks, away from them.
    const std::pair<QWidget*, QPoint> clicks[] { { &horizontal, QPoint(80, 10) }, { &vertical, QPoint(10, 20) } };
    for (const auto& [bar, point] : clicks) {
        sendMouse(bar, QEvent::MouseButtonPress, point);
        sendMouse(bar, QEvent::MouseButtonRelease, point);
    }
    EXPECT_EQ(parent.presses, 0);
    drainPosted();
    EXPECT_EQ(parent.withNumber(WM_SLIDER_CHANGED).size(), 2u); // both still report their clicks
}

TEST_F(SliderTest, SetPosOutOfRangeGoesToTheMinimum)
{
    HorizontalImageSlider bar(&parent, 10006, QRect(0, 0, 110, 20), track, thumb);
    bar.setRange(0, 255);
    bar.SetPos(128);
    EXPECT_EQ(bar.value(), 128);
    bar.SetPos(300);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.thumb()->x(), 0);
    bar.SetPos(-1);
    EXPECT_EQ(bar.value(), 0);
}

TEST_F(SliderTest, ADisabledHorizontalThumbShowsItsSecondImage)
{
    HorizontalImageSlider bar(&parent, 10006, QRect(0, 0, 110, 20), track, thumb, solid(10, 10, Qt::magenta));
    EXPECT_EQ(bar.thumb()->grab().toImage().pixelColor(5, 5), QColor(Qt::yellow));
    bar.setEnabled(false);
    EXPECT_FALSE(bar.thumb()->isThumbEnabled());
    EXPECT_EQ(bar.thumb()->grab().toImage().pixelColor(5, 5), QColor(Qt::magenta));
}

TEST_F(SliderTest, ThumbShapesLeaveOutTheReferenceColour)
{
    // A round-ish thumb: transparent corners over an opaque body.
    QImage dot(10, 10, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    {
        QPainter painter(&dot);
        painter.fillRect(2, 0, 6, 10, Qt::white);
    }
    HorizontalImageSlider shaped(&parent, 1, QRect(0, 0, 110, 20), track, dot, {}, HorizontalSliderThumb::Shape::TopLeft);
    const QRegion mask = shaped.thumb()->mask();
    EXPECT_TRUE(mask.contains(QPoint(5, 5)));
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(9, 9)));
    HorizontalImageSlider plain(&parent, 2, QRect(0, 0, 110, 20), track, dot);
    EXPECT_TRUE(plain.thumb()->mask().isEmpty()); // shaped only on request

    VerticalImageSlider vertical(&parent, QRect(0, 0, 20, 158), track, dot);
    const QRegion vmask = vertical.thumb()->mask();
    // The middle column's top pixel is white here, so white is what drops out.
    EXPECT_FALSE(vmask.contains(QPoint(5, 5)));
    EXPECT_TRUE(vmask.contains(QPoint(0, 0)));
}

TEST_F(SliderTest, TheVerticalBarShowsTheMaximumAtTheTopAndLimitsUnsigned)
{
    VerticalImageSlider bar(&parent, QRect(0, 0, 20, 158), track, thumb);
    bar.setRange(0, 148);
    bar.SetPos(148);
    EXPECT_EQ(bar.thumb()->y(), 0);
    bar.SetPos(0);
    EXPECT_EQ(bar.thumb()->y(), 148);
    bar.handleMessage({ WM_SLIDER_CHANGED, -3, 10007 });
    auto change = lastChange();
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->wParam, 148);
    EXPECT_EQ(change->lParam, VerticalImageSlider::kControlId);

    sendMouse(&bar, QEvent::MouseButtonPress, QPoint(10, 3));
    sendMouse(&bar, QEvent::MouseButtonRelease, QPoint(10, 3));
    change = lastChange();
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->wParam, 146); // near the top is near the maximum: 148 - 3 * 148 / 158
}

TEST_F(SliderTest, TheVerticalThumbIgnoresTheMouseWhileDisabled)
{
    VerticalImageSlider bar(&parent, QRect(0, 0, 20, 158), track, thumb);
    bar.setRange(0, 148);
    bar.SetPos(74);
    VerticalSliderThumb* t = bar.thumb();
    t->setEnabled(false);
    // No drag starts (a release there is a click on the track, as for any disabled child).
    sendMouse(t, QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(t, QEvent::MouseMove, QPoint(5, -100), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(t->y(), 74);
    t->setEnabled(true);
    sendMouse(t, QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(t, QEvent::MouseMove, QPoint(5, -100), Qt::NoButton, Qt::LeftButton);
    sendMouse(t, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_EQ(t->y(), 0);
    const auto change = lastChange();
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->wParam, 148);
}

} // namespace
} // namespace vexa
