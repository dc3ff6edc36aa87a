// SPDX-License-Identifier: GPL-3.0-or-later
// The program's window on the offscreen platform, dropping macros on keys (each drop saves
// config.ini) until it is killed. Its folders are its arguments: data folder. It writes "saved N"
// on standard output after each save of generation N has returned.
#include "ui/main_window.h"
#include "core/config/config_model.h"
#include "ui/main_skin.h"
#include "widgets/key_button.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vexa::MainWindow::Options options;
    options.programFolder = QStringLiteral(VEXA_PROGRAM_DIR);
    options.dataFolder = argv[1];
    options.startService = false;
    vexa::MainWindow window(std::move(options));
    window.initialize();
    const int first = argc > 2 ? std::stoi(argv[2]) : 1;
    for (int generation = first;; ++generation) {
        // A drop as the key button reports it; the window handles it once the loop runs.
        const int key = generation % vexa::kKeyCount;
        vexa::KeyButton* button = window.skin().keys.keyButtons[key] ? window.skin().keys.keyButtons[key]
                                                                     : window.skin().keys.keyButtons[0];
        Q_EMIT button->numberDropped(200 + generation % 3, key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        std::printf("saved %d\n", generation);
        std::fflush(stdout);
    }
}
