#include "app/cdt_cfg_app.h"

#include "app/cdt_cfg_dlg.h"
#include "app/data_folders.h"
#include "app/single_instance.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vexa {

namespace {

// A termination signal ends the run the way the window's end does, so the keyboard service
// is told and stopped: the handler only writes to a pipe the event loop watches.
int s_signalPipe[2] = { -1, -1 };

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
}

void watchTerminationSignals(QApplication& application)
{
    if (::pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, nullptr);
    auto* notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [&application] { application.quit(); });
}

} // namespace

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
    watchTerminationSignals(application);

    CDTCfgDlg::Options options;
    options.programFolder = ProgramFolder();
    options.dataFolder = DataFolder(options.programFolder.toStdString());
    CDTCfgDlg window(std::move(options));
    QObject::connect(&window, &CDTCfgDlg::finished, &application, [&application] { application.quit(); });
    window.OnInitDialog();
    window.show();
    application.exec();
    window.OnDestroy();
    return 0;
}

} // namespace vexa
