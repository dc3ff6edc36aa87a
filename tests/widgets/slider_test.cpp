#include "support/qt_test_support.h"
#include "widgets/image_slider.h"
#include "widgets/slider_math.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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

TEST(SliderMath, TrackClicks)
{
    struct Case {
        int point, length, min, max, horizontal, vertical;
    };
    const Case cases[] = {
        { 0, 100, 0, 10, 0, 10 },
        { 50, 100, 0, 10, 5, 5 },
        { 99, 100, 0, 10, 9, 1 },
        { 120, 100, 0, 10, 10, 0 },
        { -5, 100, 0, 10, 0, 10 },
        { 50, 100, 1, 5, 3, 3 },
        { 10, 0, 0, 10, 0, 10 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slider::horizontalClickValue(c.point, c.length, c.min, c.max), c.horizontal);
        EXPECT_EQ(slider::verticalClickValue(c.point, c.length, c.min, c.max), c.vertical);
    }
}

// The two orientations as the lighting page has them: a horizontal slider growing to the right and
// a vertical one with its maximum at the top. Both have a 10 x 10 thumb and 100 pixels of travel.
struct Orientation {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    QPoint towardMaximum; // one pixel along the travel, toward the maximum
    Qt::Key stepUp; // the arrow key that raises the value
    Qt::Key stepDown;
};

const Orientation kOrientations[] = {
    { "horizontal", Qt::Horizontal, QSize(110, 20), QPoint(1, 0), Qt::Key_Right, Qt::Key_Left },
    { "vertical", Qt::Vertical, QSize(20, 110), QPoint(0, -1), Qt::Key_Up, Qt::Key_Down },
};

void PrintTo(const Orientation& orientation, std::ostream* out)
{
    *out << orientation.name;
}

class ImageSliderTest : public ::testing::TestWithParam<Orientation> {
protected:
    const Orientation& o = GetParam();
    QWidget parent;
    QImage thumbImage = solid(10, 10, Qt::yellow);

    std::unique_ptr<ImageSlider> make(int min, int max, int value)
    {
        auto slider = std::make_unique<ImageSlider>(
            o.orientation, solid(o.size.width(), o.size.height(), Qt::darkGray), thumbImage, &parent);
        slider->setGeometry(QRect(QPoint(10, 10), o.size));
        slider->setRange(min, max);
        slider->setValueOrMinimum(value);
        return slider;
    }

    /// How far along the travel the thumb's leading corner is: 0 at the minimum's end, 100 at the maximum's.
    int along(const ImageSlider& slider) const
    {
        const QPoint p = slider.thumb()->pos();
        return o.orientation == Qt::Horizontal ? p.x() : 100 - p.y();
    }
    /// The coordinate across the travel, which never changes.
    int across(const ImageSlider& slider) const
    {
        const QPoint p = slider.thumb()->pos();
        return o.orientation == Qt::Horizontal ? p.y() : p.x();
    }

    /// Presses the thumb in its middle, moves the pointer `pixels` toward the maximum in `steps`
    /// moves and releases it there, as the window system delivers it: every event to the thumb,
    /// which holds the pointer while the button is down.
    void dragThumb(ImageSlider& slider, int pixels, int steps = 4)
    {
        ImageSliderThumb* thumb = slider.thumb();
        const QPoint start = slider.mapToGlobal(thumb->geometry().center());
        QTest::mousePress(thumb, Qt::LeftButton, {}, thumb->mapFromGlobal(start));
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(thumb, thumb->mapFromGlobal(start + o.towardMaximum * (pixels * i / steps)));
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, thumb->mapFromGlobal(start + o.towardMaximum * pixels));
    }

    /// A point on the track `pixels` along it from the minimum's end, in the middle across it.
    QPoint onTrack(int pixels) const
    {
        return o.orientation == Qt::Horizontal ? QPoint(pixels, o.size.height() / 2)
                                               : QPoint(o.size.width() / 2, o.size.height() - 1 - pixels);
    }

    /// Turns the wheel over `widget` by `angle` eighths of a degree, as the window system does
    /// (a wheel event it sends is passed on to the parent when the widget leaves it).
    static void wheel(QWidget* widget, int angle)
    {
        const QPointF at(widget->rect().center());
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        // Through notify(), as QTest delivers input: sendEvent() would make it the program's own.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(widget, &event);
    }
};

INSTANTIATE_TEST_SUITE_P(BothOrientations, ImageSliderTest, ::testing::ValuesIn(kOrientations),
    [](const ::testing::TestParamInfo<Orientation>& info) { return std::string(info.param.name); });

TEST_P(ImageSliderTest, TheThumbRestsAtItsValuesPlaceCentredAcrossTheTrack)
{
    auto slider = make(0, 10, 0);
    QSignalSpy chosen(slider.get(), &ImageSlider::valueChosen);
    EXPECT_EQ(along(*slider), 0);
    EXPECT_EQ(across(*slider), 5);
    slider->setValueOrMinimum(5);
    EXPECT_EQ(along(*slider), 50);
    slider->setValueOrMinimum(10);
    EXPECT_EQ(along(*slider), 100);
    // A value outside the range shows the minimum, not the nearer end.
    slider->setValueOrMinimum(11);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(along(*slider), 0);
    slider->setValueOrMinimum(-1);
    EXPECT_EQ(slider->value(), 0);
    // What the program sets is not reported back as a choice.
    slider->setValue(7);
    EXPECT_EQ(along(*slider), 70);
    EXPECT_EQ(chosen.count(), 0);
}

TEST_P(ImageSliderTest, ADroppedThumbChoosesTheValueOfItsPlaceAndStaysInItsTravel)
{
    auto slider = make(0, 10, 5);
    QSignalSpy chosen(slider.get(), &ImageSlider::valueChosen);
    QSignalSpy moved(slider.get(), &QAbstractSlider::sliderMoved);

    ImageSliderThumb* thumb = slider->thumb();
    const QPoint start = slider->mapToGlobal(thumb->geometry().center());
    QTest::mousePress(thumb, Qt::LeftButton, {}, thumb->mapFromGlobal(start));
    QTest::mouseMove(thumb, thumb->mapFromGlobal(start + o.towardMaximum * 500 + QPoint(4, 4)));
    EXPECT_EQ(along(*slider), 100); // held at the end of the travel
    EXPECT_EQ(across(*slider), 5); // the other coordinate stays
    EXPECT_TRUE(slider->isSliderDown());
    EXPECT_EQ(chosen.count(), 0); // nothing is chosen before the drop
    EXPECT_GE(moved.count(), 1);
    QTest::mouseRelease(thumb, Qt::LeftButton, {}, thumb->mapFromGlobal(start + o.towardMaximum * 500));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 10);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_FALSE(slider->isSliderDown());

    dragThumb(*slider, -400);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 0);
    EXPECT_EQ(along(*slider), 0);
}

TEST_P(ImageSliderTest, ADropSettlesOnTheValuesPlaceOnlyWhenTheValueChanged)
{
    // 1..5 over 100 pixels: the values sit 25 pixels apart. A place between two values counts
    // toward the minimum's end on a horizontal slider, toward the top (the maximum) on a vertical one.
    struct Drop {
        int pixels; // from where the thumb is, toward the maximum
        int value;
        int place; // along the travel after the drop
    };
    const Drop drops[2][2] = {
        { { 30, 2, 25 }, { 10, 2, 35 } },
        { { 30, 3, 50 }, { -10, 3, 40 } },
    };
    auto slider = make(1, 5, 1);
    QSignalSpy chosen(slider.get(), &ImageSlider::valueChosen);
    const Drop(&cases)[2] = drops[o.orientation == Qt::Horizontal ? 0 : 1];
    // A new value: the thumb settles on its place.
    dragThumb(*slider, cases[0].pixels);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), cases[0].value);
    EXPECT_EQ(along(*slider), cases[0].place);
    // Dropped short of the next value: the thumb stays where it was let go, and the drop is
    // still reported.
    dragThumb(*slider, cases[1].pixels);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), cases[1].value);
    EXPECT_EQ(along(*slider), cases[1].place);
}

TEST_P(ImageSliderTest, AClickOnTheTrackChoosesTheValueUnderThePointer)
{
    // The click's place is taken over the whole track (110 pixels), not the thumb's travel:
    // horizontal 1 + 66 * 4 / 110; vertical 5 - 43 * 4 / 110, counted from the top.
    const QPoint click = o.orientation == Qt::Horizontal ? QPoint(66, 10) : QPoint(10, 43);
    const int value = o.orientation == Qt::Horizontal ? 3 : 4;
    auto slider = make(1, 5, 1);
    QSignalSpy chosen(slider.get(), &ImageSlider::valueChosen);
    QTest::mouseClick(slider.get(), Qt::LeftButton, {}, click);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), value);
    EXPECT_EQ(slider->value(), value);
    EXPECT_EQ(along(*slider), (value - 1) * 25);
    QTest::mouseClick(slider.get(), Qt::RightButton, {}, onTrack(100));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(slider->value(), value);
    // Beyond the track's end (the pointer held and let go outside) is the end's value.
    QTest::mouseClick(slider.get(), Qt::LeftButton, {}, onTrack(300));
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 5);
}

// A window that counts the presses passed on to it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST_P(ImageSliderTest, APressOnTheTrackStaysWithTheSlider)
{
    PressCounter window;
    ImageSlider slider(o.orientation, solid(o.size.width(), o.size.height(), Qt::darkGray), thumbImage, &window);
    slider.setGeometry(QRect(QPoint(0, 0), o.size));
    QSignalSpy chosen(&slider, &ImageSlider::valueChosen);
    // The thumb rests at the minimum; the point lies on the track, away from it.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, onTrack(80));
    EXPECT_EQ(window.presses, 0);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_P(ImageSliderTest, TheKeyboardStepsTheValueAsOnAnyQtSlider)
{
    auto slider = make(0, 100, 50);
    slider->setPageStep(10);
    QSignalSpy chosen(slider.get(), &ImageSlider::valueChosen);
    struct Step {
        Qt::Key key;
        int value;
    };
    const Step steps[] = {
        { o.stepUp, 51 },
        { o.stepDown, 50 },
        { o.stepDown, 49 },
        { Qt::Key_PageUp, 59 },
        { Qt::Key_PageDown, 49 },
        { Qt::Key_End, 100 },
        { Qt::Key_Home, 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        QTest::keyClick(slider.get(), step.key);
        EXPECT_EQ(slider->value(), step.value);
        EXPECT_EQ(along(*slider), step.value);
        ASSERT_FALSE(chosen.isEmpty());
        EXPECT_EQ(chosen.takeLast().at(0).toInt(), step.value);
        EXPECT_TRUE(chosen.isEmpty());
    }
    // At the minimum already: nothing changes, nothing is reported.
    QTest::keyClick(slider.get(), o.stepDown);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_P(ImageSliderTest, TheArrowsKeepTheirSenseInARightToLeftWindow)
{
    // The skin's pictures are not mirrored, so the key toward the maximum's end still raises it.
    parent.setLayoutDirection(Qt::RightToLeft);
    auto slider = make(0, 100, 50);
    QTest::keyClick(slider.get(), o.stepUp);
    EXPECT_EQ(slider->value(), 51);
    EXPECT_EQ(along(*slider), 51);
}

TEST_P(ImageSliderTest, TheWheelMovesTheThumbTowardTheMaximumWhenTurnedAway)
{
    auto slider = make(0, 100, 50);
    QSignalSpy chosen(slider.get(), &ImageSlider::valueChosen);
    wheel(slider.get(), 120);
    const int up = slider->value();
    EXPECT_GT(up, 50);
    EXPECT_EQ(along(*slider), up);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), up);

    // Over the thumb too: the thumb passes the wheel on to its slider.
    wheel(slider->thumb(), -120);
    wheel(slider->thumb(), -120);
    EXPECT_LT(slider->value(), 50);
    EXPECT_EQ(along(*slider), slider->value());
    EXPECT_EQ(chosen.count(), 3);

    slider->setValueOrMinimum(100);
    wheel(slider.get(), 120);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(chosen.count(), 3);
}

TEST_P(ImageSliderTest, ADisabledSliderTakesNoInput)
{
    auto slider = make(0, 100, 50);
    QSignalSpy chosen(slider.get(), &ImageSlider::valueChosen);
    slider->setEnabled(false);
    EXPECT_FALSE(slider->thumb()->isEnabled());
    dragThumb(*slider, 30);
    QTest::mouseClick(slider.get(), Qt::LeftButton, {}, onTrack(90));
    QTest::keyClick(slider.get(), Qt::Key_End);
    wheel(slider.get(), 120);
    EXPECT_EQ(along(*slider), 50);
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(chosen.count(), 0);

    slider->setEnabled(true);
    dragThumb(*slider, 30);
    EXPECT_EQ(slider->value(), 80);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_P(ImageSliderTest, TheSecondThumbPictureShowsWhileDisabledOrHovered)
{
    auto slider = make(0, 10, 5);
    slider->setThumbSecondImage(solid(10, 10, Qt::magenta));
    ImageSliderThumb* thumb = slider->thumb();
    auto shown = [&] { return thumb->grab().toImage().pixelColor(5, 5); };
    EXPECT_EQ(shown(), QColor(Qt::yellow));
    // A horizontal thumb shows it while disabled, a vertical one while the pointer is over it.
    if (o.orientation == Qt::Horizontal)
        slider->setEnabled(false);
    else {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(thumb->mapToGlobal(QPoint(5, 5))));
        QApplication::sendEvent(thumb, &enter);
    }
    EXPECT_EQ(shown(), QColor(Qt::magenta));
}

TEST(ImageSliderShape, ThumbsLeaveOutTheirReferenceColour)
{
    QWidget parent;
    const QImage track = solid(110, 110, Qt::darkGray);
    // A round-ish thumb: transparent sides around an opaque body.
    QImage dot(10, 10, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    {
        QPainter painter(&dot);
        painter.fillRect(2, 0, 6, 10, Qt::white);
    }
    ImageSlider plain(Qt::Horizontal, track, dot, &parent);
    EXPECT_TRUE(plain.thumb()->mask().isEmpty()); // a horizontal thumb is shaped only on request
    ImageSlider shaped(Qt::Horizontal, track, dot, &parent);
    shaped.setThumbShape(ImageSliderThumb::Shape::TopLeftOnGreen);
    const QRegion mask = shaped.thumb()->mask();
    EXPECT_TRUE(mask.contains(QPoint(5, 5)));
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(9, 9)));

    ImageSlider vertical(Qt::Vertical, track, dot, &parent);
    const QRegion vmask = vertical.thumb()->mask();
    // The middle column's top pixel is white here, so white is what drops out.
    EXPECT_FALSE(vmask.contains(QPoint(5, 5)));
    EXPECT_TRUE(vmask.contains(QPoint(0, 0)));
}

} // namespace
} // namespace vexa
