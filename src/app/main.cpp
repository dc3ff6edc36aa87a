#include "app/application.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication::setDesktopFileName(QStringLiteral(VEXA_APPLICATION_ID));
    vexa::Application app;
    return app.run(argc, argv);
}
