#include "widgets/macro_drag.h"
#include "support/qt_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(MacroDrag, DragImagesFitSixtyBySixty)
{
    QTemporaryDir dir;
    struct Case {
        QSize picture;
        QSize image;
    };
    const Case cases[] = {
        { { 40, 20 }, { 40, 20 } },
        { { 60, 60 }, { 60, 60 } },
        { { 61, 10 }, { 60, 60 } }, // too wide: stretched to exactly 60 x 60
        { { 10, 200 }, { 60, 60 } },
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("drag.png"));
        ASSERT_TRUE(testing::solid(c.picture.width(), c.picture.height(), Qt::green).save(path));
        MacroDrag source;
        EXPECT_TRUE(source.setDragImage(path));
        EXPECT_EQ(source.dragImage().size(), c.image);
    }
}

TEST(MacroDrag, AnUnreadableImageMeansNoDragImage)
{
    MacroDrag source;
    EXPECT_FALSE(source.setDragImage(QStringLiteral("/nonexistent/drag.png")));
    EXPECT_TRUE(source.dragImage().isNull());
}

TEST(MacroDrag, ACaptionWidensTheImageAndTheMaskColourIsTransparent)
{
    QTemporaryDir dir;
    QImage picture = testing::solid(20, 20, Qt::green);
    picture.setPixelColor(0, 0, QColor(1, 2, 3));
    const QString path = dir.filePath(QStringLiteral("drag.png"));
    ASSERT_TRUE(picture.save(path));
    MacroDrag source;
    source.setCaption(QStringLiteral("Macro"));
    ASSERT_TRUE(source.setDragImage(path));
    EXPECT_GT(source.dragImage().width(), 20 + MacroDrag::kCaptionSpacing);
    const QImage shown = source.dragImage().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(5, 5)), 255);
}

} // namespace
} // namespace vexa
