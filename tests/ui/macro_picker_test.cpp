#include "support/qt_test_support.h"
#include "ui/macro_picker.h"
#include "widgets/skinned_list.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vexa {
namespace {

using namespace vexa::testing;

TEST(MacroPicker, HeightFollowsTheRowsUpToSix)
{
    QWidget owner;
    const QImage background = solid(120, 200, Qt::darkGray);
    std::vector<QString> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(QStringLiteral("macro %1").arg(i));
    MacroPicker big(&owner, QPoint(300, 400), ten, background);
    EXPECT_EQ(big.geometry(), QRect(300, 400, 120, 86));
    EXPECT_EQ(big.list()->geometry(), QRect(1, 1, 118, 84));
    EXPECT_EQ(big.list()->count(), 10);
    MacroPicker small(&owner, QPoint(0, 0), { QStringLiteral("a"), QStringLiteral("b") }, background);
    EXPECT_EQ(small.height(), 30);
    const QImage shown = small.grab().toImage();
    // The red line one pixel in from the right edge shows below the list.
    EXPECT_EQ(shown.pixelColor(118, 29), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(119, 29), QColor(Qt::darkGray));
}

TEST(MacroPicker, AClickOnARowChoosesAtOnce)
{
    QWidget owner;
    MacroPicker menu(&owner, QPoint(0, 0), { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") },
        solid(100, 100, Qt::black));
    QSignalSpy chosen(&menu, &MacroPicker::macroChosen);
    QTest::mouseClick(menu.list()->viewport(), Qt::LeftButton, {}, QPoint(10, 14 + 5));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1);
}

TEST(MacroPicker, EscapeOrAPressOutsideClosesItWithoutAChoice)
{
    // A popup takes the keyboard: keys go to its focus widget, or to the popup itself.
    const auto keyReceiver = [](QWidget& popup) { return popup.focusWidget() ? popup.focusWidget() : &popup; };
    struct Case {
        const char* name;
        std::function<void(QWidget& owner, MacroPicker& menu)> close;
    };
    const Case cases[] = {
        { "Escape", [&](QWidget&, MacroPicker& menu) { QTest::keyClick(keyReceiver(menu), Qt::Key_Escape); } },
        // Through the window system, as a real press, so that the open popup sees it first.
        { "a press outside",
            [](QWidget& owner, MacroPicker&) {
                QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, QPoint(300, 10));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        owner.setGeometry(0, 0, 400, 300);
        owner.show();
        std::vector<QString> names;
        for (int i = 0; i < 10; ++i)
            names.push_back(QStringLiteral("macro %1").arg(i));
        MacroPicker menu(&owner, QPoint(20, 40), names, solid(100, 100, Qt::black));
        QSignalSpy chosen(&menu, &MacroPicker::macroChosen);
        ASSERT_EQ(QApplication::activePopupWidget(), &menu);
        c.close(owner, menu);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(chosen.size(), 0);
    }
}

} // namespace
} // namespace vexa
