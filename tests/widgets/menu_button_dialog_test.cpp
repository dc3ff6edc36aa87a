#include "widgets/skinned_push_button.h"
#include "widgets/key_button.h"
#include "widgets/skinned_menu.h"
#include "widgets/shaped_button.h"
#include "widgets/warning_dialog.h"
#include "platform/dialog_seams.h"
#include "support/qt_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vexa {
namespace {

using namespace vexa::testing;

TEST(SkinnedMenu, ItemRowsLeaveAPixelAboveAndBelow)
{
    struct Case {
        int index, count, height;
        int top, bottom; // bottom exclusive
    };
    const Case cases[] = {
        { 0, 2, 100, 1, 49 },
        { 1, 2, 100, 51, 99 },
        { 0, 3, 100, 1, 32 },
        { 2, 3, 100, 67, 98 }, // rows of 33: the last pixel row shows only background
        { 0, 1, 20, 1, 19 },
    };
    for (const Case& c : cases) {
        const QRect r = SkinnedMenu::itemRect(c.index, c.count, 80, c.height);
        EXPECT_EQ(r.left(), 0);
        EXPECT_EQ(r.width(), 80);
        EXPECT_EQ(r.top(), c.top) << c.index << "/" << c.count;
        EXPECT_EQ(r.top() + r.height(), c.bottom) << c.index << "/" << c.count;
    }
}

TEST(SkinnedMenu, ChoosingAnItemReportsItsPosition)
{
    QWidget owner;
    SkinnedMenu menu(&owner);
    QImage normal = solid(80, 100, Qt::black);
    menu.setPictures(normal, solid(80, 100, Qt::red), solid(80, 100, Qt::red), normal);
    menu.addItem(QStringLiteral("Static"), 20);
    menu.addItem(QStringLiteral("Breath"), 21);
    menu.setPosition(QPoint(40, 60));
    QSignalSpy chosen(&menu, &SkinnedMenu::chosen);
    menu.createAndShow();
    EXPECT_EQ(menu.geometry(), QRect(40, 60, 80, 100));
    KeyButton* second = menu.itemButton(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->geometry(), QRect(0, 51, 80, 48));
    EXPECT_EQ(second->caption(), QStringLiteral("Breath"));
    EXPECT_EQ(second->captionOffset(), 10);
    EXPECT_TRUE(second->captionAlignment() & Qt::AlignLeft);
    EXPECT_EQ(second->captionColor(SkinnedButton::CaptionColor::Text), QColor(255, 255, 255));
    EXPECT_EQ(second->captionColor(SkinnedButton::CaptionColor::Hot), QColor(200, 200, 200));
    EXPECT_EQ(second->captionColor(SkinnedButton::CaptionColor::Pressed), QColor(255, 0, 0));
    EXPECT_EQ(second->stateImage(SkinnedButton::Over).pixelColor(0, 0), QColor(Qt::red));
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1);
    EXPECT_EQ(menu.items()[1].value, 21);
}

TEST(SkinnedMenu, EscapeOrAPressOutsideClosesItWithoutAChoice)
{
    struct Case {
        const char* name;
        std::function<void(QWidget& owner, SkinnedMenu& menu)> close;
    };
    const Case cases[] = {
        // A popup takes the keyboard: keys go to its focus widget, or to the popup itself.
        { "Escape",
            [](QWidget&, SkinnedMenu& menu) {
                QTest::keyClick(menu.focusWidget() ? menu.focusWidget() : &menu, Qt::Key_Escape);
            } },
        // Through the window system, as a real press, so that the open popup sees it first.
        { "a press outside",
            [](QWidget& owner, SkinnedMenu&) {
                QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, QPoint(300, 10));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        owner.setGeometry(0, 0, 400, 300);
        owner.show();
        SkinnedMenu menu(&owner);
        const QImage normal = solid(80, 100, Qt::black);
        menu.setPictures(normal, solid(80, 100, Qt::red), solid(80, 100, Qt::red), normal);
        menu.addItem(QStringLiteral("Static"), 20);
        menu.addItem(QStringLiteral("Breath"), 21);
        menu.setPosition(QPoint(40, 60));
        QSignalSpy chosen(&menu, &SkinnedMenu::chosen);
        menu.createAndShow();
        ASSERT_EQ(QApplication::activePopupWidget(), &menu);
        c.close(owner, menu);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(chosen.size(), 0);
    }
}

TEST(SkinnedMenu, ItemsBeyondTheLimitsAreRefusedOrCut)
{
    QWidget owner;
    SkinnedMenu menu(&owner);
    for (int i = 0; i < SkinnedMenu::kMaxItems; ++i)
        EXPECT_TRUE(menu.addItem(QStringLiteral("item"), i));
    EXPECT_FALSE(menu.addItem(QStringLiteral("one too many"), 99));
    SkinnedMenu other(&owner);
    other.addItem(QString(400, QLatin1Char('x')), 1);
    EXPECT_EQ(other.items()[0].text.size(), SkinnedMenu::kMaxTextLength);
    other.createAndShow(); // no pictures: the menu is empty but made
    EXPECT_NE(other.itemButton(0), nullptr);
}

// Region button pictures: a magenta key colour around a blue disc-like body.
class ShapedButtonTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QWidget parent;
    ShapedButton* button = nullptr;

    QString save(const QString& name, QColor body)
    {
        QImage picture = solid(20, 10, Qt::magenta);
        QPainter painter(&picture);
        painter.fillRect(2, 2, 16, 6, body);
        painter.fillRect(9, 0, 2, 10, body); // reaches the top and bottom edges
        painter.end();
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path, "BMP"));
        return path;
    }
    void SetUp() override
    {
        parent.resize(200, 100);
        button = new ShapedButton(&parent);
        button->move(30, 40);
        button->setImages(
            save("n.bmp", Qt::blue), save("h.bmp", Qt::green), save("p.bmp", Qt::red), save("d.bmp", Qt::gray));
    }
    QColor shown() { return button->grab().toImage().pixelColor(5, 5); }
};

TEST_F(ShapedButtonTest, ShapeLeavesOutExactlyTheKeyColouredPixels)
{
    EXPECT_EQ(button->geometry(), QRect(30, 40, 20, 10)); // sized to its picture, corner kept
    const QImage picture = button->picture(ShapedWidget::Normal);
    const QRgb key = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            EXPECT_EQ(button->shape().contains(QPoint(x, y)), picture.pixel(x, y) != key) << x << "," << y;
    EXPECT_EQ(button->mask(), button->shape());
}

TEST_F(ShapedButtonTest, ReleasingOutsideTheShapeSendsNoCommand)
{
    QSignalSpy commands(button, &ShapedButton::activated);
    sendMouse(button, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(button->state(), ShapedButton::State::Pressed);
    EXPECT_EQ(shown(), QColor(Qt::red));
    sendMouse(button, QEvent::MouseButtonRelease, QPoint(0, 0)); // the key colour is outside
    EXPECT_EQ(commands.size(), 0);
    EXPECT_EQ(button->state(), ShapedButton::State::Normal);

    sendMouse(button, QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(button, QEvent::MouseButtonRelease, QPoint(6, 5));
    EXPECT_EQ(commands.size(), 1);
}

TEST_F(ShapedButtonTest, HoverComesAndGoesWithThePointer)
{
    sendEnter(button, QPoint(5, 5));
    EXPECT_EQ(button->state(), ShapedButton::State::Hover);
    EXPECT_EQ(shown(), QColor(Qt::green));
    sendMouse(button, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton);
    EXPECT_EQ(button->state(), ShapedButton::State::Hover);
    sendLeave(button);
    EXPECT_EQ(button->state(), ShapedButton::State::Normal);
    EXPECT_EQ(shown(), QColor(Qt::blue));
}

TEST_F(ShapedButtonTest, APressCarriedOutOfTheShapeKeepsItsLookUntilTheRelease)
{
    sendEnter(button, QPoint(5, 5));
    sendMouse(button, QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(button, QEvent::MouseMove, QPoint(0, 0), Qt::NoButton, Qt::LeftButton); // the key colour is outside
    EXPECT_EQ(button->state(), ShapedButton::State::Hover);
    sendLeave(button); // the press holds the pointer: no hover is dropped, no command sent
    EXPECT_EQ(button->state(), ShapedButton::State::Hover);
    sendMouse(button, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(button->state(), ShapedButton::State::Pressed);
    sendMouse(button, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_EQ(button->state(), ShapedButton::State::Normal);
}

TEST_F(ShapedButtonTest, ALatchFlipsOnlyForAPressThatStartedInside)
{
    button->setToggle(true);
    sendMouse(button, QEvent::MouseButtonPress, QPoint(0, 0)); // outside the shape
    sendMouse(button, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_FALSE(button->isLatched());
    sendMouse(button, QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(button, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_TRUE(button->isLatched());
    EXPECT_EQ(button->shownPicture(), ShapedWidget::Pressed);
    sendMouse(button, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton); // ignored while latched
    sendEnter(button, QPoint(5, 5));
    EXPECT_EQ(button->state(), ShapedButton::State::Normal);
}

TEST_F(ShapedButtonTest, DisabledShowsTheDisabledPictureUntilEnabled)
{
    button->setEnabled(false);
    EXPECT_EQ(button->state(), ShapedButton::State::Disabled);
    EXPECT_EQ(shown(), QColor(Qt::gray));
    button->setEnabled(true);
    EXPECT_EQ(button->state(), ShapedButton::State::Normal);
    EXPECT_EQ(shown(), QColor(Qt::blue));
}

TEST_F(ShapedButtonTest, ThePlainRegionWindowShowsPressedOnlyWhilePressedInside)
{
    ShapedWidget window(&parent);
    window.setImages(
        save("wn.bmp", Qt::blue), save("wh.bmp", Qt::green), save("wp.bmp", Qt::red), save("wd.bmp", Qt::gray));
    const auto colour = [&] { return window.grab().toImage().pixelColor(5, 5); };
    sendMouse(&window, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_TRUE(window.isPressedInside());
    EXPECT_EQ(colour(), QColor(Qt::red));
    sendMouse(&window, QEvent::MouseMove, QPoint(0, 0), Qt::NoButton, Qt::LeftButton); // key colour
    EXPECT_FALSE(window.isPressedInside());
    EXPECT_EQ(colour(), QColor(Qt::blue));
    sendMouse(&window, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(window.isPressedInside());
    sendMouse(&window, QEvent::MouseButtonRelease, QPoint(6, 5));
    EXPECT_FALSE(window.isPressedInside());
    EXPECT_FALSE(window.isCaptured());
    EXPECT_EQ(colour(), QColor(Qt::blue));
}

TEST(ShapedButton, AMissingPictureGivesAnEmptyButton)
{
    QWidget parent;
    ShapedButton button(&parent);
    button.setImages("/nonexistent/a.bmp", "", "", "");
    EXPECT_EQ(button.size(), QSize(0, 0));
    EXPECT_TRUE(button.shape().isEmpty());
}

TEST(WarningDialog, KindsPickFileBackgroundAndButtons)
{
    struct Case {
        int kind;
        const char* file;
        const char* background;
        int buttons;
    };
    const Case cases[] = {
        { 1, "skin_warn", "Main", 1 },
        { 2, "skin_warn", "Main1", 1 },
        { 3, "skin_reset", "Main", 2 },
        { 4, "skin_reset", "Main1", 2 },
        { 5, "skin_reset", "Main2", 2 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WarningDialog::skinFileOf(c.kind), QLatin1String(c.file));
        EXPECT_EQ(WarningDialog::backgroundKeyOf(c.kind), QLatin1String(c.background));
        EXPECT_EQ(WarningDialog::buttonCountOf(c.kind), c.buttons);
    }
}

// A skin folder with the files and pictures of the warning and the reset dialogs.
class WarningDialogTest : public ::testing::Test {
protected:
    QTemporaryDir program;

    void SetUp() override
    {
        QDir(program.path()).mkpath("skins");
        const QString skins = program.filePath("skins/");
        QImage mask = solid(100, 60, Qt::black);
        mask.setPixelColor(0, 0, Qt::white);
        ASSERT_TRUE(mask.save(skins + "mask.bmp", "BMP"));
        ASSERT_TRUE(solid(100, 60, Qt::blue).save(skins + "main.bmp", "BMP"));
        ASSERT_TRUE(solid(100, 60, Qt::darkBlue).save(skins + "main1.bmp", "BMP"));
        ASSERT_TRUE(solid(100, 60, Qt::red).save(skins + "down.bmp", "BMP"));
        ASSERT_TRUE(solid(100, 60, Qt::green).save(skins + "over.bmp", "BMP"));
        ASSERT_TRUE(solid(100, 60, Qt::gray).save(skins + "disable.bmp", "BMP"));
        QFile ini(skins + "skin_reset.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Screen]\r\nMask=mask.bmp\r\nMain=main.bmp\r\nMain1=main1.bmp\r\nDown=down.bmp\r\n"
                  "Over=over.bmp\r\nDisable=disable.bmp\r\n[BUTTONPOS]\r\n1=OK,10,40,30,15,,\r\n"
                  "2=Cancel,60,40,30,15,,\r\n");
        QFile warn(skins + "skin_warn.ini");
        ASSERT_TRUE(warn.open(QIODevice::WriteOnly));
        warn.write("[Screen]\r\nMask=mask.bmp\r\nMain=main.bmp\r\nMain1=main1.bmp\r\nDown=down.bmp\r\n"
                   "Over=over.bmp\r\nDisable=disable.bmp\r\n[BUTTONPOS]\r\n1=OK,35,40,30,15,,\r\n");
    }
};

class ClickButton : public DialogRunner {
public:
    int index;
    explicit ClickButton(int i)
        : index(i)
    {
    }
    int run(QDialog& dialog) override
    {
        auto& warning = static_cast<WarningDialog&>(dialog);
        warning.show();
        QTest::mouseClick(warning.button(index), Qt::LeftButton, {}, QPoint(3, 3));
        return warning.result();
    }
};

TEST_F(WarningDialogTest, ConfirmationIsOkOnlyFromTheFirstButton)
{
    const WarningSkin skin = WarningDialog::loadSkin(program.path(), 4);
    EXPECT_EQ(skin.background.pixelColor(0, 0), QColor(Qt::darkBlue));
    EXPECT_EQ(skin.button1, QRect(10, 40, 30, 15));
    EXPECT_EQ(skin.button2, QRect(60, 40, 30, 15));
    for (int index : { 0, 1 }) {
        ClickButton runner(index);
        setDialogRunner(&runner);
        WarningDialog dialog(nullptr, 4, skin);
        EXPECT_EQ(dialog.runModal(), index == 0 ? WarningDialog::Ok : WarningDialog::Cancel);
        setDialogRunner(nullptr);
    }
}

/// Answers the dialog with keys only, sent to its window as the window system sends them; the
/// dialog's result, or -1 when the keys left it open. Notes what the buttons showed on the way.
class PressKeys : public DialogRunner {
public:
    explicit PressKeys(std::vector<Qt::Key> keys)
        : m_keys(std::move(keys))
    {
    }
    int run(QDialog& dialog) override
    {
        auto& warning = static_cast<WarningDialog&>(dialog);
        warning.show();
        if (!QTest::qWaitForWindowActive(&warning))
            return -1;
        firstFocused = warning.button(0)->hasFocus();
        focusedLook = warning.button(0)->grab().toImage();
        for (Qt::Key key : m_keys) {
            QTest::keyClick(warning.windowHandle(), key);
            if (!warning.isVisible())
                break;
            if (lookAfterFirstKey.isNull())
                lookAfterFirstKey = warning.button(0)->grab().toImage();
        }
        const bool open = warning.isVisible();
        warning.hide();
        return open ? -1 : warning.result();
    }

    bool firstFocused = false;
    QImage focusedLook;
    QImage lookAfterFirstKey; // button 1 after the first key, when that kept the dialog open

private:
    std::vector<Qt::Key> m_keys;
};

TEST_F(WarningDialogTest, TheKeyboardAloneAnswersIt)
{
    struct Case {
        const char* name;
        int kind;
        std::vector<Qt::Key> keys;
        int result;
    };
    const Case cases[] = {
        { "Return confirms", 4, { Qt::Key_Return }, WarningDialog::Ok },
        { "Enter of the keypad confirms", 3, { Qt::Key_Enter }, WarningDialog::Ok },
        { "Space presses the focused button", 3, { Qt::Key_Space }, WarningDialog::Ok },
        { "Escape cancels", 4, { Qt::Key_Escape }, WarningDialog::Cancel },
        { "Tab, then Space presses the second button", 4, { Qt::Key_Tab, Qt::Key_Space }, WarningDialog::Cancel },
        { "Tab, then Return presses the second button", 3, { Qt::Key_Tab, Qt::Key_Return }, WarningDialog::Cancel },
        { "Tab twice comes back to the first button", 4, { Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return },
            WarningDialog::Ok },
        { "the arrow keys move between the buttons", 3, { Qt::Key_Right, Qt::Key_Return }, WarningDialog::Cancel },
        { "a one-button warning closes with Return", 1, { Qt::Key_Return }, WarningDialog::Ok },
        { "and with Escape", 2, { Qt::Key_Escape }, WarningDialog::Cancel },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressKeys runner(c.keys);
        setDialogRunner(&runner);
        WarningDialog dialog(nullptr, c.kind, WarningDialog::loadSkin(program.path(), c.kind));
        EXPECT_EQ(dialog.runModal(), c.result);
        setDialogRunner(nullptr);
        EXPECT_TRUE(runner.firstFocused) << "the first button does not have the focus";
        // The focused button is marked: once the focus has moved on, it looks otherwise.
        if (c.keys.front() == Qt::Key_Tab || c.keys.front() == Qt::Key_Right) {
            EXPECT_NE(runner.focusedLook, runner.lookAfterFirstKey) << "the focus leaves no mark";
        }
    }
}

TEST_F(WarningDialogTest, TheDialogTakesItsMaskShapeAndItsButtonsTheirPictures)
{
    WarningDialog dialog(nullptr, 3, WarningDialog::loadSkin(program.path(), 3));
    EXPECT_EQ(dialog.size(), QSize(100, 60));
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(1, 0)));
    ASSERT_NE(dialog.button(1), nullptr);
    EXPECT_EQ(dialog.button(1)->geometry(), QRect(60, 40, 30, 15));
    EXPECT_EQ(dialog.button(0)->stateImage(SkinnedButton::Over).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(dialog.grab().toImage().pixelColor(50, 5), QColor(Qt::blue));
    dialog.reject();
    EXPECT_EQ(dialog.result(), WarningDialog::Cancel);
}

TEST_F(WarningDialogTest, AMissingSkinStillMakesAOneButtonDialog)
{
    const WarningSkin skin = WarningDialog::loadSkin(program.filePath("elsewhere"), 1);
    EXPECT_TRUE(skin.background.isNull());
    WarningDialog dialog(nullptr, 1, skin);
    EXPECT_NE(dialog.button(0), nullptr);
    EXPECT_EQ(dialog.button(1), nullptr);
    EXPECT_TRUE(dialog.button(0)->geometry().isEmpty()); // cannot be clicked
}

} // namespace
} // namespace vexa
