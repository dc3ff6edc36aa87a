// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures for screens that scale the window: the @2x variant where it fits, cutting in window
// coordinates, and pictures decoded on a worker thread.

#include "platform/images.h"
#include "platform/picture_batch.h"
#include "support/qt_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace vexa {
namespace {

/// A GIF of `size` all black (Qt reads GIF but does not write it): a two-colour picture whose
/// codes start afresh every two pixels, so every code stays three bits wide.
QByteArray blackGif(QSize size)
{
    QByteArray gif("GIF89a");
    auto word = [&](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char(v >> 8));
    };
    word(size.width());
    word(size.height());
    gif.append("\x80\x00\x00", 3); // a global table of two colours
    gif.append("\x00\x00\x00\xFF\xFF\xFF", 6); // black, white
    gif.append(char(0x2C));
    word(0);
    word(0);
    word(size.width());
    word(size.height());
    gif.append(char(0)); // no local table, not interlaced
    gif.append(char(2)); // smallest code size
    QByteArray data;
    uint32_t bits = 0;
    int count = 0;
    auto code = [&](uint32_t c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    const int pixels = size.width() * size.height();
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            code(4); // clear
        code(0);
    }
    code(5); // end
    if (count > 0)
        data.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(char(0x3B));
    return gif;
}

class PictureScaleTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    /// A picture of `size` whose left half is `left` and right half white; saved as `name`.
    QString save(const QString& name, QSize size, Qt::GlobalColor left, const char* format = nullptr)
    {
        const QString path = dir.filePath(name);
        if (format && QByteArray(format) == "GIF") {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(blackGif(size));
            return path;
        }
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width() / 2; ++x)
                picture.setPixelColor(x, y, left);
        EXPECT_TRUE(picture.save(path, format));
        return path;
    }
};

TEST(DoubleResolutionPath, QtNamingBeforeTheSuffix)
{
    EXPECT_EQ(doubleResolutionPath(QStringLiteral("/a/skins/main.png")), QStringLiteral("/a/skins/main@2x.png"));
    EXPECT_EQ(doubleResolutionPath(QStringLiteral("/a.b/Keys/Esc")), QStringLiteral("/a.b/Keys/Esc@2x"));
    EXPECT_EQ(doubleResolutionPath(QStringLiteral("pics/color_bg2.jpg")), QStringLiteral("pics/color_bg2@2x.jpg"));
}

// Which file a screen of each ratio gets: the @2x one above 1 when it is exactly twice the size.
TEST_F(PictureScaleTest, TheDoubleResolutionVariantServesScreensAbove1WhenItFits)
{
    const QString plain = save(QStringLiteral("main.png"), QSize(8, 6), Qt::red);
    save(QStringLiteral("main@2x.png"), QSize(16, 12), Qt::blue);
    const QString odd = save(QStringLiteral("odd.png"), QSize(8, 6), Qt::red);
    save(QStringLiteral("odd@2x.png"), QSize(17, 12), Qt::blue);
    const QString alone = save(QStringLiteral("alone.bmp"), QSize(8, 6), Qt::red, "BMP");
    const struct {
        QString path;
        qreal ratio;
        bool fine;
        bool warns;
    } cases[] = {
        { plain, 1.0, false, false },
        { plain, 1.5, true, false },
        { plain, 2.0, true, false },
        { plain, 3.0, true, false },
        { odd, 2.0, false, true }, // a variant that would move the controls is not used
        { alone, 2.0, false, false }, // a skin without @2x pictures
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " at " + std::to_string(c.ratio));
        testing::LogCapture log;
        const QImage image = loadPicture(c.path, c.ratio);
        EXPECT_EQ(log.inCategory("vexa.skin").size(), c.warns ? 1u : 0u);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(logicalSize(image), QSize(8, 6));
        EXPECT_EQ(image.devicePixelRatio(), c.fine ? 2.0 : 1.0);
        EXPECT_EQ(image.size(), c.fine ? QSize(16, 12) : QSize(8, 6));
        EXPECT_EQ(image.pixelColor(0, 0), c.fine ? QColor(Qt::blue) : QColor(Qt::red));
    }
}

// Third-party skins keep their BMP, JPEG and GIF pictures, with or without @2x variants.
TEST_F(PictureScaleTest, BmpJpegAndGifPicturesLoadAtEveryRatio)
{
    for (const char* format : { "BMP", "JPEG", "GIF", "PNG" }) {
        SCOPED_TRACE(format);
        const QString suffix = QString::fromLatin1(format).toLower();
        const QString path = save(QStringLiteral("page.") + suffix, QSize(20, 10), Qt::black, format);
        save(QStringLiteral("page@2x.") + suffix, QSize(40, 20), Qt::black, format);
        for (qreal ratio : { 1.0, 2.0 }) {
            const QImage image = loadPicture(path, ratio);
            ASSERT_FALSE(image.isNull()) << ratio;
            EXPECT_EQ(logicalSize(image), QSize(20, 10));
            EXPECT_EQ(image.devicePixelRatio(), ratio);
            EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
        }
    }
}

// Controls are placed in window coordinates: what is cut from a @2x picture covers the same area
// with twice the pixels, and draws at the same size.
TEST(PictureCutting, CutsTakeWindowCoordinatesAtAnyRatio)
{
    QImage fine(20, 20, QImage::Format_RGB32);
    fine.fill(Qt::black);
    fine.setPixelColor(6, 8, Qt::green); // window pixel (3, 4)
    fine.setPixelColor(7, 9, Qt::red);
    fine.setDevicePixelRatio(2.0);

    QImage cut;
    cutBitmap(cut, fine, 3, 4, 8, 6);
    EXPECT_EQ(cut.size(), QSize(10, 4));
    EXPECT_EQ(cut.devicePixelRatio(), 2.0);
    EXPECT_EQ(logicalSize(cut), QSize(5, 2));
    EXPECT_EQ(cut.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(cut.pixelColor(1, 1), QColor(Qt::red));

    const QImage clone = cloneArea(fine, 3, 4, 5, 2);
    EXPECT_EQ(clone, cut);

    // An empty area is an empty picture, not a copy of the whole.
    cutBitmap(cut, fine, 4, 4, 4, 9);
    EXPECT_TRUE(cut.isNull());
    QImage plain(10, 10, QImage::Format_RGB32);
    plain.fill(Qt::black);
    cutBitmap(cut, plain, 0, 0, 0, 0);
    EXPECT_TRUE(cut.isNull());
}

TEST_F(PictureScaleTest, ABatchDecodesOnItsWorkerAndHandsThePicturesOverInOrder)
{
    const QString a = save(QStringLiteral("a.png"), QSize(4, 2), Qt::red);
    const QString b = save(QStringLiteral("b.png"), QSize(6, 2), Qt::blue);
    save(QStringLiteral("b@2x.png"), QSize(12, 4), Qt::green);

    PictureBatch batch({ a, dir.filePath(QStringLiteral("missing.png")), b }, 2.0);
    std::atomic<int> done { 0 };
    std::atomic<bool> onWorker { false };
    QThread* const testThread = QThread::currentThread();
    batch.start([&] {
        onWorker = QThread::currentThread() != testThread;
        ++done;
    });
    batch.start([&] { ++done; }); // only the first start starts anything
    const std::vector<QImage> pictures = batch.take();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(onWorker);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(pictures[1].isNull());
    EXPECT_EQ(pictures[2].pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(logicalSize(pictures[2]), QSize(6, 2));
    EXPECT_TRUE(batch.take().empty()) << "the pictures are handed over once";
}

TEST_F(PictureScaleTest, ABatchNeverStartedDecodesWhenTaken)
{
    const QString a = save(QStringLiteral("a.png"), QSize(4, 2), Qt::red);
    PictureBatch batch({ a }, 1.0);
    const std::vector<QImage> pictures = batch.take();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].pixelColor(0, 0), QColor(Qt::red));
    bool ran = false;
    batch.start([&] { ran = true; });
    EXPECT_FALSE(ran) << "nothing starts once the pictures are taken";
}

} // namespace
} // namespace vexa
