#include "app/cdt_cfg_app.h"

#include "app/cdt_cfg_dlg.h"
#include "app/data_folders.h"
#include "app/single_instance.h"

#include <QApplication>

namespace vexa {

QString CDTCfgApp::ProgramFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

int CDTCfgApp::InitInstance(int& argc, char** argv)
{
    SingleInstanceLock lock;
    if (!lock.acquire(RuntimeFolder()))
        return 0;

    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);

    CDTCfgDlg::Options options;
    options.programFolder = ProgramFolder();
    options.dataFolder = DataFolder();
    CDTCfgDlg window(std::move(options));
    QObject::connect(&window, &CDTCfgDlg::finished, &application, [&application] { application.quit(); });
    window.OnInitDialog();
    window.show();
    application.exec();
    window.OnDestroy();
    return 0;
}

} // namespace vexa
