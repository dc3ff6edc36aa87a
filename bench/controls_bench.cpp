// SPDX-License-Identifier: GPL-3.0-or-later
// The window shape of a full-window mask and the painting of a skinned button in each state,
// each against the floor of copying the same pixels once.
#include "widgets/key_button.h"
#include "platform/images.h"
#include "support/ratio_report.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace vexa;

// A 1024 x 640 mask: white outside a rounded window, with a few white holes inside, so that
// most rows hold one run and some hold several.
QImage makeMask()
{
    QImage mask(1024, 640, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 30, 40));
    painter.drawRoundedRect(QRect(8, 8, 1008, 624), 60, 60);
    painter.setBrush(Qt::white);
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPoint(80 + i * 75, 320 + (i % 3) * 60), 20, 14);
    return mask;
}

const QImage& mask()
{
    static const QImage image = makeMask();
    return image;
}

void BM_RegionFromBitmap(benchmark::State& state)
{
    for (auto _ : state) {
        QRegion region = regionFromBitmap(mask());
        benchmark::DoNotOptimize(region.rectCount());
    }
}
BENCHMARK(BM_RegionFromBitmap)->Unit(benchmark::kMicrosecond);

void BM_RegionRuns(benchmark::State& state)
{
    const PixelView view = pixelView(mask());
    for (auto _ : state) {
        auto runs = vexa::regionFromBitmap(view);
        benchmark::DoNotOptimize(runs->rectCount());
    }
}
BENCHMARK(BM_RegionRuns)->Unit(benchmark::kMicrosecond);

// The floor: the mask's pixels copied once.
void BM_MaskCopyFloor(benchmark::State& state)
{
    const QImage& image = mask();
    std::vector<uchar> copy(static_cast<size_t>(image.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(copy.data(), image.constBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MaskCopyFloor)->Unit(benchmark::kMicrosecond);

enum class State { Normal, Over, Down, Disabled, Caption };

struct ButtonFixture {
    QWidget parent;
    KeyButton* button = new KeyButton(&parent);
    QImage target { 80, 30, QImage::Format_ARGB32_Premultiplied };

    ButtonFixture()
    {
        button->setGeometry(0, 0, 80, 30);
        const QImage picture = mask().copy(0, 300, 200, 100);
        button->setStateImages(picture, picture.mirrored(), picture.rgbSwapped(), picture, QRect(10, 10, 80, 30));
        target.fill(Qt::black);
    }
    void setState(State s)
    {
        if (s == State::Over) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
        }
        button->setDown(s == State::Down);
        button->setEnabled(s != State::Disabled);
        button->setCaption(s == State::Caption ? QStringLiteral("Export") : QString());
    }
};

ButtonFixture& buttonFixture()
{
    static ButtonFixture instance;
    return instance;
}

void BM_PaintButton(benchmark::State& state)
{
    ButtonFixture& f = buttonFixture();
    f.setState(static_cast<State>(state.range(0)));
    for (auto _ : state) {
        QPainter painter(&f.target);
        f.button->paint(painter);
    }
}
BENCHMARK(BM_PaintButton)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The floor: the state image drawn once onto the same target.
void BM_PaintFloor(benchmark::State& state)
{
    ButtonFixture& f = buttonFixture();
    const QImage& image = f.button->stateImage(SkinnedButton::Normal);
    for (auto _ : state) {
        QPainter painter(&f.target);
        painter.drawImage(0, 0, image);
    }
}
BENCHMARK(BM_PaintFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return vexa::bench::runAndPrintRatios(argc, argv,
        {
            { "regionFromBitmap / copy the mask once", "BM_RegionFromBitmap", "BM_MaskCopyFloor", 3.0 },
            { "region runs alone / copy the mask once", "BM_RegionRuns", "BM_MaskCopyFloor", 0.0 },
            { "paint normal / draw the image once", "BM_PaintButton/0", "BM_PaintFloor", 3.0 },
            { "paint over / draw the image once", "BM_PaintButton/1", "BM_PaintFloor", 3.0 },
            { "paint down / draw the image once", "BM_PaintButton/2", "BM_PaintFloor", 3.0 },
            { "paint disabled / draw the image once", "BM_PaintButton/3", "BM_PaintFloor", 3.0 },
            { "paint with caption / draw the image once", "BM_PaintButton/4", "BM_PaintFloor", 0.0 },
        });
}
