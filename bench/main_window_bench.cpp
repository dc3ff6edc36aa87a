// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the start from nothing to a shown window against a bare window that loads the
// same pictures once each, and a repaint of the per-key lighting page with every position coloured and
// selected against painting its background alone.
#include "ui/main_window.h"
#include "core/config/config_model.h"
#include "platform/images.h"
#include "system/device_session.h"
#include "ui/main_skin.h"
#include "ui/window_painter.h"
#include "support/ratio_report.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace vexa;

const QString kProgramFolder = QStringLiteral(VEXA_PROGRAM_DIR);

std::unique_ptr<MainWindow> makeWindow(const QTemporaryDir& data)
{
    MainWindow::Options options;
    options.programFolder = kProgramFolder;
    options.dataFolder = data.path().toStdString() + "/";
    options.startService = false;
    return std::make_unique<MainWindow>(std::move(options));
}

void BM_StartWindow(benchmark::State& state)
{
    QTemporaryDir data;
    for (auto _ : state) {
        auto window = makeWindow(data);
        window->initialize();
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWindow)->Unit(benchmark::kMillisecond)->Iterations(8);

// The picture files the main window opens as it starts, once each, found by watching the skin
// folder while a window starts outside the timing: those of the first page and those it decodes
// after it shows.
QStringList picturesOfTheWindow()
{
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher < 0)
        return {};
    std::map<int, QString> folders;
    const QString skins = kProgramFolder + QStringLiteral("skins");
    QDirIterator it(skins, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    for (QString folder = skins;; folder = it.next()) {
        folders[inotify_add_watch(watcher, QFile::encodeName(folder).constData(), IN_OPEN)] = folder;
        if (!it.hasNext())
            break;
    }
    {
        QTemporaryDir data;
        auto window = makeWindow(data);
        window->initialize();
        window->show();
        QCoreApplication::processEvents();
        window->skin().finishPagePictures();
    }
    std::set<QString> pictures;
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t got = 0;
    while ((got = read(watcher, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0 || (event->mask & IN_ISDIR))
                continue;
            const QString name = QFile::decodeName(event->name);
            const QString suffix = QFileInfo(name).suffix().toLower();
            if (suffix == u"png" || suffix == u"bmp" || suffix == u"jpg" || suffix == u"jpeg" || suffix == u"gif")
                pictures.insert(folders[event->wd] + QLatin1Char('/') + name);
        }
    }
    close(watcher);
    return QStringList(pictures.begin(), pictures.end());
}

// The floor: a bare window that decodes exactly the pictures the main window loads, once each,
// and shows the main one.
class PictureWindow : public QWidget {
public:
    explicit PictureWindow(const QStringList& files)
    {
        for (const QString& file : files) {
            m_pictures.push_back(loadPicture(file));
            if (file.endsWith(QStringLiteral("/skins/main.png")))
                m_main = m_pictures.back();
        }
        setFixedSize(m_main.size());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_main); }

private:
    std::vector<QImage> m_pictures;
    QImage m_main;
};

void BM_StartFloor(benchmark::State& state)
{
    const QStringList files = picturesOfTheWindow();
    if (!files.contains(kProgramFolder + QStringLiteral("skins/main.png"))
        || !files.contains(kProgramFolder + QStringLiteral("skins/color.png"))) {
        state.SkipWithError("the pictures the window opens could not be watched");
        return;
    }
    for (auto _ : state) {
        auto window = std::make_unique<PictureWindow>(files);
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["pictures"] = static_cast<double>(files.size());
}
BENCHMARK(BM_StartFloor)->Unit(benchmark::kMillisecond)->Iterations(8);

struct LightingFixture {
    QTemporaryDir data;
    std::unique_ptr<MainWindow> window = makeWindow(data);
    QImage frame;
    PositionFlags selected {};
    ProfileData profile {};

    LightingFixture()
    {
        window->initialize();
        window->skin().finishPagePictures();
        frame = QImage(window->size(), QImage::Format_RGB32);
        profile = currentProfile(window->session().workingConfig());
        profile.LedStyle = 9;
        for (int q = 0; q < kLedCount; ++q) {
            profile.KeyColor[q] = 0x102030 + q * 0x010203;
            selected[q] = true;
        }
    }
};

LightingFixture& lighting()
{
    static LightingFixture fixture;
    return fixture;
}

void BM_RepaintLighting(benchmark::State& state)
{
    LightingFixture& f = lighting();
    for (auto _ : state)
        paintWindow(f.frame, f.window->skin(), Page::Lighting, f.profile, f.selected);
}
BENCHMARK(BM_RepaintLighting)->Unit(benchmark::kMicrosecond);

// The floor: the per-key background alone.
void BM_RepaintFloor(benchmark::State& state)
{
    LightingFixture& f = lighting();
    for (auto _ : state) {
        QPainter painter(&f.frame);
        painter.drawImage(f.frame.rect(), f.window->skin().perKeyBackground);
    }
}
BENCHMARK(BM_RepaintFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toUtf8());
    QApplication app(argc, argv);
    const int result = vexa::bench::runAndPrintRatios(argc, argv,
        {
            { "start to window shown / bare window with the same pictures", "BM_StartWindow/iterations:8",
                "BM_StartFloor/iterations:8", 1.0 },
            { "lighting page, 106 positions coloured and selected / background alone", "BM_RepaintLighting",
                "BM_RepaintFloor", 3.0 },
        });
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %ld KiB\n", usage.ru_maxrss);
    return result;
}
