#include "platform/dialog_seams.h"
#include "platform/drag_channel.h"
#include "platform/images.h"
#include "platform/queued_before_input.h"
#include "support/qt_test_support.h"

#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vexa {
namespace {

using testing::waitFor;

TEST(QueuedBeforeInput, AQueuedCallIsHandledBeforeTheInputThatFollowsIt)
{
    keepQueuedCallsBeforeInput();
    ASSERT_TRUE(isQueuedBeforeInputInstalled());
    // A widget that notes its own input next to the queued calls.
    class PressedWidget : public QWidget {
    public:
        explicit PressedWidget(std::vector<std::string>& log)
            : m_log(log)
        {
        }

    protected:
        void mousePressEvent(QMouseEvent*) override { m_log.push_back("press"); }
        void keyPressEvent(QKeyEvent*) override { m_log.push_back("key"); }

    private:
        std::vector<std::string>& m_log;
    };
    std::vector<std::string> log;
    QObject receiver;
    PressedWidget widget(log);
    widget.resize(50, 50);
    for (const bool key : { false, true }) {
        log.clear();
        QMetaObject::invokeMethod(&receiver, [&] { log.push_back("queued"); }, Qt::QueuedConnection);
        if (key)
            QTest::keyPress(&widget, Qt::Key_A);
        else
            QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(log, (std::vector<std::string> { "queued", key ? "key" : "press" }));
    }
}

TEST(QueuedBeforeInput, ACallQueuedForADestroyedReceiverIsDropped)
{
    keepQueuedCallsBeforeInput();
    bool ran = false;
    auto* receiver = new QObject;
    QMetaObject::invokeMethod(receiver, [&] { ran = true; }, Qt::QueuedConnection);
    delete receiver;
    QWidget widget;
    QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(1, 1));
    testing::drainPosted();
    EXPECT_FALSE(ran);
}

class ImagesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
};

TEST_F(ImagesTest, MissingEmptyAndUndecodableFilesAreEmptyImages)
{
    QImage target(4, 4, QImage::Format_RGB32);
    EXPECT_EQ(loadPictureFile(dir.filePath("missing.bmp"), target), QSize(0, 0));
    EXPECT_TRUE(target.isNull());
    EXPECT_TRUE(loadPicture(write("empty.png", {})).isNull());
    EXPECT_TRUE(loadPicture(write("garbage.jpg", "not a picture at all")).isNull());
    EXPECT_TRUE(loadPicture({}).isNull());
}

// A picture that does not load is one warning in the skin category, naming the file; a picture
// that loads, and no picture asked for, are silent.
TEST_F(ImagesTest, APictureThatDoesNotLoadIsOneSkinWarning)
{
    QImage good(2, 2, QImage::Format_RGB32);
    good.fill(Qt::blue);
    ASSERT_TRUE(good.save(dir.filePath("good.png")));
    const struct {
        QString path;
        bool loads;
        bool warns;
    } cases[] = {
        { dir.filePath("missing.bmp"), false, true },
        { write("garbage.jpg", "not a picture at all"), false, true },
        { dir.filePath("good.png"), true, false },
        { QString(), false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        testing::LogCapture log;
        EXPECT_EQ(!loadPicture(c.path).isNull(), c.loads);
        const std::vector<QString> warnings = log.inCategory("vexa.skin");
        ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u);
        for (const QString& warning : warnings)
            EXPECT_TRUE(warning.contains(c.path)) << warning.toStdString();
    }
}

TEST_F(ImagesTest, PicturesLoadWhateverTheirNameSays)
{
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = dir.filePath("picture.bmp");
    ASSERT_TRUE(picture.save(path, "PNG")); // a PNG under a .bmp name
    QImage target;
    EXPECT_EQ(loadPictureFile(path, target), QSize(5, 3));
    EXPECT_EQ(target.pixelColor(2, 1), QColor(Qt::red));
}

TEST(Images, CutBitmapCopiesTheRectangleAndKeepsTheTargetForAnEmptySource)
{
    QImage source(10, 10, QImage::Format_RGB32);
    source.fill(Qt::black);
    source.setPixelColor(3, 4, Qt::green);
    QImage target;
    cutBitmap(target, source, 3, 4, 8, 6);
    EXPECT_EQ(target.size(), QSize(5, 2));
    EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::green));
    cutBitmap(target, QImage(), 0, 0, 1, 1);
    EXPECT_EQ(target.size(), QSize(5, 2));
    EXPECT_TRUE(cloneArea(QImage(), 0, 0, 2, 2).isNull());
    EXPECT_EQ(cloneArea(source, 3, 4, 2, 2).pixelColor(0, 0), QColor(Qt::green));
}

TEST(Images, WindowShapeFromAMaskPicture)
{
    QImage mask(6, 4, QImage::Format_RGB32);
    mask.fill(Qt::white);
    mask.setPixel(2, 1, qRgb(255, 255, 254)); // near white is inside
    mask.setPixel(3, 1, qRgb(0, 0, 0));
    const QRegion region = regionFromBitmap(mask);
    EXPECT_EQ(region, QRegion(2, 1, 2, 1));
    QImage white(6, 4, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(regionFromBitmap(white).isEmpty());
    EXPECT_TRUE(regionFromBitmap(QImage()).isEmpty());
    // Pictures in other formats are read by their colours.
    EXPECT_EQ(regionFromBitmap(mask.convertToFormat(QImage::Format_RGB888)), QRegion(2, 1, 2, 1));
}

TEST(Images, KeyShapeReadsStraightAlpha)
{
    QImage key(4, 2, QImage::Format_ARGB32);
    key.fill(Qt::transparent);
    key.setPixel(1, 0, qRgba(255, 255, 255, 90));
    key.setPixel(2, 0, qRgba(255, 255, 255, 89));
    key.setPixel(1, 1, qRgba(255, 255, 255, 255));
    key.setPixel(2, 1, qRgba(255, 255, 255, 255));
    const QRegion expected = QRegion(1, 0, 1, 1).united(QRegion(1, 1, 2, 1));
    EXPECT_EQ(regionFromKeyImage(key), expected);
    // The same picture premultiplied gives the same shape.
    EXPECT_EQ(regionFromKeyImage(key.convertToFormat(QImage::Format_ARGB32_Premultiplied)), expected);
}

TEST(Images, BatchesJoinIntoOneRegion)
{
    QImage mask(5000, 2, QImage::Format_RGB32);
    mask.fill(Qt::white);
    for (int x = 0; x < 5000; x += 2)
        mask.setPixel(x, 1, qRgb(0, 0, 0));
    const QRegion region = regionFromBitmap(mask);
    EXPECT_EQ(region.rectCount(), 2500);
    EXPECT_TRUE(region.contains(QPoint(4998, 1)));
    EXPECT_FALSE(region.contains(QPoint(4999, 1)));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
}

class AnswerWith : public DialogRunner {
public:
    int result;
    explicit AnswerWith(int r)
        : result(r)
    {
    }
    int run(QDialog&) override { return result; }
};

TEST(DialogSeams, AnInstalledRunnerAnswersModalDialogs)
{
    AnswerWith runner(QDialog::Rejected);
    EXPECT_EQ(setDialogRunner(&runner), nullptr);
    QDialog dialog;
    EXPECT_EQ(runModalDialog(dialog), QDialog::Rejected);
    EXPECT_EQ(setDialogRunner(nullptr), &runner);
}

} // namespace
} // namespace vexa

namespace vexa {
namespace {

class ScriptedFiles : public FileDialogs {
public:
    QString answer;
    QString lastFilter;
    QString openFileName(QWidget*, const QString&, const QString&, const QString& filter) override
    {
        lastFilter = filter;
        return answer;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

TEST(DialogSeams, InstalledFileDialogsAnswerForTheToolkit)
{
    ScriptedFiles files;
    files.answer = QStringLiteral("/tmp/profile.prf");
    EXPECT_EQ(setFileDialogs(&files), nullptr);
    EXPECT_EQ(fileDialogs().openFileName(nullptr, "Import", "", "*.prf"), QStringLiteral("/tmp/profile.prf"));
    EXPECT_EQ(files.lastFilter, QStringLiteral("*.prf"));
    EXPECT_TRUE(fileDialogs().saveFileName(nullptr, "Export", "", "*.prf").isEmpty()); // cancelled
    EXPECT_EQ(setFileDialogs(nullptr), &files);
}

} // namespace
} // namespace vexa
