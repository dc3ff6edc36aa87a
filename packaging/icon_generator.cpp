// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icon into a hicolor icon theme folder, one picture per size:
//   vexa-icon-generator <folder> <name>   writes <folder>/<N>x<N>/apps/<name>.png
// Runs at build time without a display.

#include "skin_painter.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vexa-icon-generator <icon theme folder> <icon name>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "vexa-icon-generator: cannot create %s\n", qPrintable(dir));
            return 1;
        }
        QImageWriter writer(QStringLiteral("%1/%2.png").arg(dir, name), "png");
        if (!writer.write(vexa::skin::renderAppIcon(size))) {
            std::fprintf(stderr, "vexa-icon-generator: %s: %s\n", qPrintable(writer.fileName()),
                qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
