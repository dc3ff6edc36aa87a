// A small window of a known application for the scenario tests on Wayland compositors: its app_id
// (the desktop file name Qt gives the compositor) and title come from the command line. Usage:
// named_window APP_ID TITLE. It runs until it is killed.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class NamedWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor(40, 90, 160));
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: named_window APP_ID TITLE\n");
        return 2;
    }
    QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(argv[1]));
    QGuiApplication application(argc, argv);
    NamedWindow window;
    window.setTitle(QString::fromLocal8Bit(argv[2]));
    window.resize(240, 160);
    window.show();
    return application.exec();
}
