#include "app/cdt_cfg_app.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication::setDesktopFileName(QStringLiteral(VEXA_APPLICATION_ID));
    vexa::CDTCfgApp app;
    return app.InitInstance(argc, argv);
}
