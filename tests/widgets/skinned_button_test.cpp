#include "widgets/skinned_push_button.h"
#include "widgets/key_button.h"
#include "platform/drag_channel.h"
#include "widgets/macro_drop_data.h"
#include "widgets/button_signal_log.h"
#include "support/qt_test_support.h"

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
    struct Case {
        int align, width, height, cx, cy, offset;
        QPoint at;
    };
    const Case cases[] = {
        { 1, 100, 30, 40, 16, 0, { 30, 7 } },
        { 0, 101, 31, 41, 15, 0, { 30, 8 } },
        { 4, 100, 30, 40, 16, 5, { 5, 7 } },
        { 2, 30, 100, 40, 16, 0, { 7, 70 } },
        { 3, 30, 100, 40, 16, 0, { 23, 30 } },
        { 1, 10, 10, 40, 16, -3, { -18, -3 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinnedButton::captionPosition(c.align, c.width, c.height, c.cx, c.cy, c.offset), c.at)
            << "align " << c.align;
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
    button.setStateImages(normal, over, down, disabled, 10, 10, 40, 20);
    EXPECT_EQ(centre(button), QColor(Qt::blue));
    button.m_hover = true;
    EXPECT_EQ(centre(button), QColor(Qt::green));
    button.setDown(true);
    EXPECT_EQ(centre(button), QColor(Qt::red));
    button.setDown(false);
    button.m_hover = false;
    button.setEnabled(false);
    EXPECT_EQ(centre(button), QColor(Qt::gray));
    button.setEnabled(true);
    button.setCheckedLook(true);
    EXPECT_EQ(centre(button), QColor(Qt::red));
}

TEST_F(ButtonTest, CBitmapBtnCutsItsRectangleOutOfFullWindowPictures)
{
    QImage picture = solid(200, 100, Qt::black);
    picture.setPixelColor(30, 40, Qt::yellow); // the button's top-left pixel
    SkinnedPushButton button(&parent);
    button.setGeometry(30, 40, 20, 10);
    button.setStateImages(picture, over, down, disabled, 30, 40, 50, 50);
    EXPECT_EQ(button.stateImage(SkinnedButton::Normal).size(), QSize(20, 10));
    const QImage shown = button.grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::black));
    // A picture that failed to load keeps what the state had.
    button.setStateImages(QImage(), over, down, disabled, 0, 0, 20, 10);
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
    button.setStateImages(normal, over, down, disabled, 0, 0, 40, 20);
    button.m_marked = true;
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
    key.setStateImages(cap, cap, cap, cap, 0, 0, 31, 29);
    const QRect band = key.nameBand();
    ASSERT_GE(band.height(), 6);
    ASSERT_LT(band.bottom(), 29);

    key.setBinding(true, QStringLiteral("Second"));
    EXPECT_TRUE(key.m_marked);
    EXPECT_EQ(key.m_text, QStringLiteral("Second"));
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
    EXPECT_FALSE(key.m_marked);
    EXPECT_TRUE(key.m_text.isEmpty());
    EXPECT_TRUE(key.toolTip().isEmpty());
    EXPECT_EQ(key.grab().toImage().convertToFormat(QImage::Format_RGB32), cap.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ButtonTest, CaptionIsDrawnInTheChosenColour)
{
    KeyButton button(&parent);
    button.setGeometry(0, 0, 120, 30);
    button.setStateImages(solid(120, 30, Qt::black), over, down, disabled, 0, 0, 120, 30);
    button.m_textColor = 0x0000FF; // red, as 0x00BBGGRR
    button.setCaption(QStringLiteral("MMMM"), 0, 4);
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
    for (int align : { 2, 3 }) {
        KeyButton button(&parent);
        button.setGeometry(0, 0, 30, 120);
        button.setStateImages(solid(30, 120, Qt::black), over, down, disabled, 0, 0, 30, 120);
        button.m_textColor = 0xFFFFFF;
        button.setCaption(QStringLiteral("MMMMMM"), 0, align);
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
    toggle.m_toggle = true;
    QSignalSpy toggleCommands(&toggle, &SkinnedButton::activated);
    QTest::mousePress(&toggle, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(toggle.m_checked);
    QTest::mouseRelease(&toggle, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(toggle.m_checked);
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
    sendMouse(&button, QEvent::MouseMove, QPoint(3, 4), Qt::NoButton);
    EXPECT_TRUE(button.m_hover);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0][0].toPoint(), button.mapToGlobal(QPoint(3, 4)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.m_hover);
    // A move with the left button down that starts no hover is not forwarded.
    sendMouse(&button, QEvent::MouseMove, QPoint(3, 4), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(button.m_hover);
    EXPECT_EQ(moves.size(), 1);
}

TEST_F(ButtonTest, DropsAreConvertedAndCheckedAgainstTheRange)
{
    KeyButton button(&parent);
    button.m_dropValue = 10;
    button.setDropRange(0, 2000);
    struct Case {
        std::optional<QString> text;
        uint32_t overResult;
        intptr_t dropResult;
        std::optional<int> dropped;
    };
    const Case cases[] = {
        { QStringLiteral("12abc"), kDropEffectCopy, 1, 12 },
        { QStringLiteral("-5"), kDropEffectNone, 1, std::nullopt },
        { QStringLiteral("2000"), kDropEffectCopy, 1, 2000 },
        { QStringLiteral("2001"), kDropEffectNone, 1, std::nullopt },
        { QStringLiteral(" 0"), kDropEffectCopy, 1, 0 },
        { std::nullopt, kDropEffectNone, 0, std::nullopt },
    };
    for (const Case& c : cases) {
        QSignalSpy feedback(&button, &SkinnedButton::dragHovered);
        QSignalSpy values(&button, &SkinnedButton::numberDropped);
        const DragData data { c.text };
        const MacroDropData info { &data, 0x1, kDropEffectCopy, 0, QPoint(1, 1) };
        EXPECT_EQ(button.macroDragEnter(info), 0u);
        EXPECT_EQ(button.macroDragOver(info), c.overResult);
        EXPECT_EQ(button.macroDropEx(info), -1);
        EXPECT_EQ(button.macroDrop(info), c.dropResult);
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
    button.macroDragLeave();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0][0].toInt(), 10);
}

TEST_F(ButtonTest, DraggingAKeyOntoAnotherReportsEveryStepInOrder)
{
    parent.setGeometry(100, 100, 300, 100);
    KeyButton source(&parent);
    source.setGeometry(0, 0, 50, 50);
    source.m_dropValue = 3;
    source.m_dragSource = true;
    source.setDropRange(0, 2000);
    KeyButton target(&parent);
    target.setGeometry(200, 0, 50, 50);
    target.m_dropValue = 10;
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
    source.m_dropValue = 3;
    source.m_dragSource = true;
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
