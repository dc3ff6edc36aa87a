#include "platform/drag_channel.h"
#include "support/qt_test_support.h"
#include "widgets/button_signal_log.h"
#include "widgets/key_button.h"
#include "widgets/skinned_push_button.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vexa {
namespace {

using namespace vexa::testing;
using Look = SkinnedButton::Look;
using Color = SkinnedButton::CaptionColor;

TEST(SkinnedButton, CaptionTableTakesTheFirstMatchingRow)
{
    struct Case {
        SkinnedButton::DrawState state;
        Look look;
    };
    // pictureMode, pictureLit, toggle, checked, pressed, hover, disabled
    const Case cases[] = {
        { { true, true, false, true, true, true, true }, { SkinnedButton::Over, Color::Hot } },
        { { true, false, true, true, true, true, false }, { SkinnedButton::Normal, Color::Text } },
        { { false, false, false, true, true, false, false }, { SkinnedButton::Down, Color::Text } },
        { { false, false, false, false, true, true, false }, { SkinnedButton::Down, Color::Pressed } },
        { { false, false, false, false, false, true, true }, { SkinnedButton::Over, Color::Hot } },
        { { false, false, false, false, false, false, true }, { SkinnedButton::Disabled, Color::Text } },
        { { false, false, false, false, false, false, false }, { SkinnedButton::Normal, Color::Text } },
        { { false, false, true, true, false, true, false }, { SkinnedButton::Down, Color::Hot } },
        { { false, false, true, false, true, true, false }, { SkinnedButton::Over, Color::Hot } },
        { { false, false, true, false, true, false, true }, { SkinnedButton::Disabled, Color::Text } },
        // A pressed toggle shows no down image before the release.
        { { false, false, true, false, true, false, false }, { SkinnedButton::Normal, Color::Text } },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(SkinnedButton::chooseLook(cases[i].state), cases[i].look) << "row " << i;
}

TEST(SkinnedButton, CaptionPlacementTable)
{
    using Rotation = SkinnedButton::CaptionRotation;
    struct Case {
        Qt::Alignment align;
        Rotation rotation;
        int width, height, cx, cy, offset;
        QPoint at;
    };
    const Case cases[] = {
        { Qt::AlignCenter, Rotation::None, 100, 30, 40, 16, 0, { 30, 7 } },
        { Qt::AlignCenter, Rotation::None, 101, 31, 41, 15, 0, { 30, 8 } },
        { Qt::AlignLeft | Qt::AlignVCenter, Rotation::None, 100, 30, 40, 16, 5, { 5, 7 } },
        { Qt::AlignCenter, Rotation::Rotated90, 30, 100, 40, 16, 0, { 7, 70 } },
        { Qt::AlignCenter, Rotation::Rotated270, 30, 100, 40, 16, 0, { 23, 30 } },
        // A turned caption is centred whatever the alignment says.
        { Qt::AlignLeft, Rotation::Rotated90, 30, 100, 40, 16, 0, { 7, 70 } },
        { Qt::AlignCenter, Rotation::None, 10, 10, 40, 16, -3, { -18, -3 } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(SkinnedButton::captionPosition(c.align, c.rotation, c.width, c.height, c.cx, c.cy, c.offset), c.at)
            << "row " << i;
    }
}

class ButtonTest : public ::testing::Test {
protected:
    QWidget parent;
    ButtonSignalLog log;
    QImage normal = solid(200, 100, Qt::blue);
    QImage over = solid(200, 100, Qt::green);
    QImage down = solid(200, 100, Qt::red);
    QImage disabled = solid(200, 100, Qt::gray);

    void SetUp() override { parent.resize(300, 200); }
    static QColor centre(QWidget& w) { return w.grab().toImage().pixelColor(w.width() / 2, w.height() / 2); }
};

TEST_F(ButtonTest, StateImagesFollowTheButtonsState)
{
    KeyButton button(&parent);
    button.setGeometry(10, 10, 40, 20);
    button.setStateImages(normal, over, down, disabled, QRect(10, 10, 40, 20));
    EXPECT_EQ(centre(button), QColor(Qt::blue));
    sendEnter(&button, QPoint(5, 5));
    EXPECT_EQ(centre(button), QColor(Qt::green));
    button.setDown(true);
    EXPECT_EQ(centre(button), QColor(Qt::red));
    button.setDown(false);
    sendLeave(&button);
    button.setEnabled(false);
    EXPECT_EQ(centre(button), QColor(Qt::gray));
    button.setEnabled(true);
    button.setChecked(true);
    EXPECT_EQ(centre(button), QColor(Qt::red));
    // The program's check is not a command, and a click leaves the check to the program.
    QSignalSpy commands(&button, &SkinnedButton::activated);
    button.setChecked(false);
    button.click();
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(commands.size(), 1);
}

TEST_F(ButtonTest, CBitmapBtnCutsItsRectangleOutOfFullWindowPictures)
{
    QImage picture = solid(200, 100, Qt::black);
    picture.setPixelColor(30, 40, Qt::yellow); // the button's top-left pixel
    SkinnedPushButton button(&parent);
    button.setGeometry(30, 40, 20, 10);
    button.setStateImages(picture, over, down, disabled, QRect(30, 40, 20, 10));
    EXPECT_EQ(button.stateImage(SkinnedButton::Normal).size(), QSize(20, 10));
    const QImage shown = button.grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::black));
    // A picture that failed to load keeps what the state had.
    button.setStateImages(QImage(), over, down, disabled, QRect(0, 0, 20, 10));
    EXPECT_EQ(button.stateImage(SkinnedButton::Normal).pixelColor(0, 0), QColor(Qt::yellow));
}

TEST_F(ButtonTest, AMissingStateImageDrawsNothingAndTheMarkFrameIsWhite)
{
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::darkCyan);
    parent.setPalette(palette);
    KeyButton button(&parent);
    button.setGeometry(0, 0, 40, 20);
    EXPECT_EQ(parent.grab(QRect(0, 0, 40, 20)).toImage().pixelColor(20, 10), QColor(Qt::darkCyan));
    button.setStateImages(normal, over, down, disabled, QRect(0, 0, 40, 20));
    button.setMarked(true);
    const QImage shown = button.grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 10), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(20, 10), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(0, 10), QColor(Qt::blue));
}

TEST_F(ButtonTest, ABoundKeyKeepsItsWholeLegendAndShowsTheNameElidedOnABand)
{
    // A key cap 31 x 29 of the default skin's size: a grey cap with a white legend in its middle.
    QImage cap = solid(31, 29, QColor(0x30, 0x30, 0x30));
    for (int y = 7; y <= 18; ++y)
        for (int x = 11; x <= 19; ++x)
            cap.setPixelColor(x, y, Qt::white);
    // The white of the legend inside the mark frame (which is white itself, two pixels wide).
    const auto whiteRows = [](const QImage& shown, int from, int to) {
        int count = 0;
        for (int y = from; y < to; ++y)
            for (int x = 3; x < shown.width() - 3; ++x)
                count += shown.pixelColor(x, y) == QColor(Qt::white);
        return count;
    };
    KeyButton key(&parent);
    key.setGeometry(0, 0, 31, 29);
    key.setStateImages(cap, cap, cap, cap, QRect(0, 0, 31, 29));
    const QRect band = key.nameBand();
    ASSERT_GE(band.height(), 6);
    ASSERT_LT(band.bottom(), 29);

    key.setBinding(true, QStringLiteral("Second"));
    EXPECT_TRUE(key.isMarked());
    EXPECT_EQ(key.caption(), QStringLiteral("Second"));
    EXPECT_EQ(key.toolTip(), QStringLiteral("Second"));
    // The name does not fit the cap: it is elided in the band's face.
    EXPECT_GT(QFontMetrics(key.nameFont()).horizontalAdvance(QStringLiteral("Second")), band.width() - 2);
    const QImage bound = key.grab().toImage();
    // The legend stands whole above the band (it is made smaller, not covered): most of its
    // white remains, none of it inside the band.
    const int legendArea = 12 * 9;
    EXPECT_GE(whiteRows(bound, 3, band.top()), legendArea / 2);
    EXPECT_EQ(whiteRows(bound, band.top(), band.bottom() + 1), 0);
    // The name's pixels are on the band, away from its ends.
    int lit = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x)
            lit += bound.pixelColor(x, y).lightness() > 0x80;
        EXPECT_LT(bound.pixelColor(band.left(), y).lightness(), 0x60) << y;
        EXPECT_LT(bound.pixelColor(band.right(), y).lightness(), 0x60) << y;
    }
    EXPECT_GT(lit, 10);

    key.setBinding(false, QStringLiteral("Second"));
    EXPECT_FALSE(key.isMarked());
    EXPECT_TRUE(key.caption().isEmpty());
    EXPECT_TRUE(key.toolTip().isEmpty());
    EXPECT_EQ(key.grab().toImage().convertToFormat(QImage::Format_RGB32), cap.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ButtonTest, CaptionIsDrawnInTheChosenColour)
{
    KeyButton button(&parent);
    button.setGeometry(0, 0, 120, 30);
    button.setStateImages(solid(120, 30, Qt::black), over, down, disabled, QRect(0, 0, 120, 30));
    button.setCaptionColors(Qt::red, Qt::white, Qt::white);
    button.setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button.setCaption(QStringLiteral("MMMM"));
    const QImage shown = button.grab().toImage();
    int reddest = 0;
    int firstColumn = -1;
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y) {
            const QColor c = shown.pixelColor(x, y);
            EXPECT_EQ(c.green(), 0);
            EXPECT_EQ(c.blue(), 0);
            if (c.red() > 0 && firstColumn < 0)
                firstColumn = x;
            reddest = std::max(reddest, c.red());
        }
    EXPECT_GT(reddest, 128);
    EXPECT_LE(firstColumn, 3); // left aligned
}

TEST_F(ButtonTest, RotatedCaptionsRunAlongTheButtonAndStayCentred)
{
    for (auto rotation : { SkinnedButton::CaptionRotation::Rotated90, SkinnedButton::CaptionRotation::Rotated270 }) {
        const int align = static_cast<int>(rotation);
        KeyButton button(&parent);
        button.setGeometry(0, 0, 30, 120);
        button.setStateImages(solid(30, 120, Qt::black), over, down, disabled, QRect(0, 0, 30, 120));
        button.setCaptionColors(Qt::white, Qt::white, Qt::white);
        button.setCaptionRotation(rotation);
        button.setCaption(QStringLiteral("MMMMMM"));
        const QImage shown = button.grab().toImage();
        QRect ink;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y).red() > 100)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << "align " << align;
        EXPECT_GT(ink.height(), 2 * ink.width()) << "align " << align;
        EXPECT_NEAR(ink.center().y(), 60, 4) << "align " << align;
        EXPECT_NEAR(ink.center().x(), 15, 4) << "align " << align;
    }
}

TEST_F(ButtonTest, ClicksAreCommandsAndTogglesFlipOnTheRelease)
{
    SkinnedPushButton plain(&parent);
    plain.setGeometry(0, 0, 40, 20);
    QSignalSpy plainCommands(&plain, &SkinnedButton::activated);
    QTest::mouseClick(&plain, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(plainCommands.size(), 1);

    SkinnedPushButton toggle(&parent);
    toggle.setGeometry(50, 0, 40, 20);
    toggle.setToggle(true);
    QSignalSpy toggleCommands(&toggle, &SkinnedButton::activated);
    QSignalSpy flips(&toggle, &QAbstractButton::toggled);
    QTest::mousePress(&toggle, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(toggle.isChecked());
    QTest::mouseRelease(&toggle, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggleCommands.size(), 1);
    EXPECT_EQ(flips.size(), 1);
    // The program unchecks it without a command.
    toggle.setChecked(false);
    EXPECT_EQ(flips.size(), 2);
    EXPECT_EQ(toggleCommands.size(), 1);
    EXPECT_EQ(plainCommands.size(), 1);
    EXPECT_FALSE(toggle.isDown());
}

TEST_F(ButtonTest, APressWithoutDragSourceStillEndsTheDrag)
{
    SkinnedPushButton button(&parent);
    button.setGeometry(0, 0, 40, 20);
    QSignalSpy ends(&button, &SkinnedButton::dragEnded);
    QSignalSpy begins(&button, &SkinnedButton::dragBegan);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0][0].toBool());
    EXPECT_EQ(begins.size(), 0);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(ButtonTest, ToolTipHasOneText)
{
    SkinnedPushButton button(&parent);
    button.setToolTipText(QStringLiteral("first"));
    button.setToolTipText(QStringLiteral("second"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("second"));
    button.setToolTipText(QString());
    EXPECT_EQ(button.toolTip(), QStringLiteral("second"));
}

TEST_F(ButtonTest, HoverComesWithTheMouseAndMovesAreForwardedInScreenCoordinates)
{
    parent.move(100, 50);
    SkinnedPushButton button(&parent);
    button.setGeometry(10, 10, 40, 20);
    QSignalSpy moves(&button, &SkinnedButton::pointerMoved);
    sendEnter(&button, QPoint(3, 4));
    EXPECT_TRUE(button.isHovered());
    sendMouse(&button, QEvent::MouseMove, QPoint(3, 4), Qt::NoButton);
    EXPECT_TRUE(button.isHovered());
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0][0].toPoint(), button.mapToGlobal(QPoint(3, 4)));
    sendLeave(&button);
    EXPECT_FALSE(button.isHovered());
    // A move with the left button down that starts no hover is not forwarded.
    sendMouse(&button, QEvent::MouseMove, QPoint(3, 4), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(button.isHovered());
    EXPECT_EQ(moves.size(), 1);
}

TEST_F(ButtonTest, DropsAreConvertedAndCheckedAgainstTheRange)
{
    KeyButton button(&parent);
    button.setDropValue(10);
    button.setDropRange(0, 2000);
    struct Case {
        std::optional<QString> text;
        Qt::DropAction overResult;
        Qt::DropAction dropResult;
        std::optional<int> dropped;
    };
    const Case cases[] = {
        { QStringLiteral("12abc"), Qt::CopyAction, Qt::CopyAction, 12 },
        { QStringLiteral("-5"), Qt::IgnoreAction, Qt::CopyAction, std::nullopt },
        { QStringLiteral("2000"), Qt::CopyAction, Qt::CopyAction, 2000 },
        { QStringLiteral("2001"), Qt::IgnoreAction, Qt::CopyAction, std::nullopt },
        { QStringLiteral(" 0"), Qt::CopyAction, Qt::CopyAction, 0 },
        { std::nullopt, Qt::IgnoreAction, Qt::IgnoreAction, std::nullopt },
    };
    // The button hears the drag through its drop target, as the drag channel calls it.
    DropTarget* target = DragChannel::instance().targetOf(&button);
    ASSERT_NE(target, nullptr);
    for (const Case& c : cases) {
        QSignalSpy feedback(&button, &SkinnedButton::dragHovered);
        QSignalSpy values(&button, &SkinnedButton::numberDropped);
        const DragData data { c.text };
        EXPECT_EQ(target->dragEnter(&button, data, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1)), Qt::IgnoreAction);
        EXPECT_EQ(target->dragOver(&button, data, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1)), c.overResult);
        EXPECT_EQ(target->drop(&button, data, Qt::CopyAction, QPoint(1, 1)), c.dropResult);
        if (c.dropped) {
            ASSERT_EQ(feedback.size(), 2); // enter and over
            EXPECT_EQ(feedback[0][0].toInt(), *c.dropped);
            EXPECT_EQ(feedback[0][1].toInt(), 10);
            ASSERT_EQ(values.size(), 1);
            EXPECT_EQ(values[0][0].toInt(), *c.dropped);
            EXPECT_EQ(values[0][1].toInt(), 10);
        } else {
            EXPECT_EQ(feedback.size(), 0);
            EXPECT_EQ(values.size(), 0);
        }
    }
    QSignalSpy left(&button, &SkinnedButton::dragLeft);
    target->dragLeave(&button);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0][0].toInt(), 10);
}

TEST_F(ButtonTest, DraggingAKeyOntoAnotherReportsEveryStepInOrder)
{
    parent.setGeometry(100, 100, 300, 100);
    KeyButton source(&parent);
    source.setGeometry(0, 0, 50, 50);
    source.setDropValue(3);
    source.setDragSource(true);
    source.setDropRange(0, 2000);
    KeyButton target(&parent);
    target.setGeometry(200, 0, 50, 50);
    target.setDropValue(10);
    target.setDropRange(0, 2000);
    log.listen(&source);
    log.listen(&target);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QWindow* window = parent.windowHandle();

    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(window, QPoint(30, 10)); // starts the drag over the source itself
    QTest::mouseMove(window, QPoint(220, 20));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(220, 20));
    ASSERT_TRUE(waitFor([&] { return !log.named("activated").empty(); }));

    const std::vector<ButtonSignalLog::Entry> expected = {
        { "dragBegan", 3, 0 }, { "dragHovered", 3, 3 }, // enter on the source, where it was pressed
        { "dragHovered", 3, 3 }, // over the source there
        { "dragHovered", 3, 3 }, // and where the drag started
        { "dragLeft", 3, 0 }, // leaving the source
        { "dragHovered", 3, 10 }, { "dragHovered", 3, 10 },
        { "dragHovered", 3, 10 }, // the release point
        { "numberDropped", 3, 10 }, { "dragEnded", 1003, 0 }, // a click follows on the source
        { "activated", 1003, 0 }, // the returned release; a window ignores it
    };
    EXPECT_EQ(log.entries, expected);
    EXPECT_FALSE(source.isDown());
}

TEST_F(ButtonTest, ADragThatDropsNowhereEndsWithoutAClick)
{
    parent.setGeometry(100, 100, 300, 100);
    KeyButton source(&parent);
    source.setGeometry(0, 0, 50, 50);
    source.setDropValue(3);
    source.setDragSource(true);
    log.listen(&source);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QWindow* window = parent.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(window, QPoint(150, 60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(150, 60));
    drainPosted();
    const auto ends = log.named("dragEnded");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(std::get<1>(ends[0]), 0); // no click follows
    EXPECT_TRUE(log.named("activated").empty());
    EXPECT_FALSE(source.isDown());
}

} // namespace
} // namespace vexa
