#include "app/application.h"

#include "app/command_line.h"
#include "core/config/data_folders.h"
#include "platform/activation_token.h"
#include "platform/dark_look.h"
#include "platform/queued_before_input.h"
#include "platform/translations.h"
#include "system/log_categories.h"
#include "system/show_request.h"
#include "system/single_instance.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>

#include <chrono>
#include <csignal>
#include <functional>
#include <cstdio>
#include <fcntl.h>
#include <memory>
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

/// Whether a window can be shown: a display to connect to, and a platform that draws on it.
bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

/// Whether the toolkit can find a display: a platform chosen in the environment, or a display
/// of X11 or Wayland. Without one Qt would abort with a core dump instead of a plain message.
bool canReachDisplay()
{
    return !qgetenv("QT_QPA_PLATFORM").isEmpty() || !qgetenv("DISPLAY").isEmpty()
        || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

/// The program's translations and its dark look, for the window and for every dialog.
void prepareApplication(QApplication& application)
{
    installTranslations(application, Application::programFolder() + QStringLiteral("translations"));
    applyDarkLook(application);
}

/// Says `text` on stderr, and in a message box when there is a display. The text is made once
/// the application (and so the translation) is there, where it can be.
void tellUser(int& argc, char** argv, const std::function<QString()>& text)
{
    std::unique_ptr<QApplication> created;
    if (hasDisplay() && !QCoreApplication::instance()) {
        created = std::make_unique<QApplication>(argc, argv);
        prepareApplication(*created);
    }
    const QString message = text();
    std::fprintf(stderr, "vexa-config: %s\n", qPrintable(message));
    if (hasDisplay())
        QMessageBox::critical(nullptr, QCoreApplication::translate("Application", "Vexa keyboard configurator"), message);
}

/// A start that cannot go on says why; the exit status of such a start.
int reportStartFailure(int& argc, char** argv, const std::function<QString()>& text)
{
    tellUser(argc, argv, text);
    return 1;
}

/// Without its lock the program cannot keep a second copy out, so it does not start; unlike
/// another running copy, that is something the user must hear about and can mend.
QString lockFailureText(const std::string& failure)
{
    return QCoreApplication::translate("Application",
        "The Vexa keyboard configurator cannot start: %1.\n"
        "It keeps a lock file in the runtime folder (XDG_RUNTIME_DIR) so that only one copy runs.")
        .arg(QString::fromStdString(failure));
}

/// What this start passes on to the running copy: the activation token it was started with, or
/// else one of its own from the Wayland compositor (started from a terminal, say): a Wayland
/// compositor lets a window come to the front only with one.
ShowRequest showRequestToPassOn()
{
    ShowRequest request = showRequestFromEnvironment();
    if (request.activationToken.isEmpty())
        request.activationToken
            = requestActivationToken(QStringLiteral(VEXA_APPLICATION_ID), std::chrono::milliseconds(2000));
    return request;
}

} // namespace

QString Application::programFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

int Application::run(int& argc, char** argv)
{
    const CommandLineRequest request = readCommandLine(argc, argv);
    if (request.exitCode)
        return *request.exitCode;
    if (!request.platformChosen && !canReachDisplay()) {
        std::fprintf(
            stderr, "vexa-config: cannot open the window: no display (DISPLAY and WAYLAND_DISPLAY are not set).\n");
        return 1;
    }

    SingleInstanceLock lock;
    switch (lock.acquire(runtimeFolder())) {
    case SingleInstanceLock::Status::Acquired:
        break;
    case SingleInstanceLock::Status::HeldByAnotherCopy:
        // The running copy shows its window, also when it is hidden in the tray.
        if (!requestShow(runtimeFolder(), showRequestToPassOn(), std::chrono::seconds(5)))
            tellUser(argc, argv, [] {
                return QCoreApplication::translate("Application",
                    "The Vexa keyboard configurator is running already but did not answer the request to show "
                    "its window. If it does not come back, end it (for example with \"pkill vexa-config\") and "
                    "start it again.");
            });
        return 0;
    case SingleInstanceLock::Status::Failed:
        return reportStartFailure(argc, argv, [&lock] { return lockFailureText(lock.failure()); });
    }

    QApplication application(argc, argv);
    keepQueuedCallsBeforeInput();
    application.setQuitOnLastWindowClosed(false);
    prepareApplication(application);
    watchTerminationSignals(application);
    // Without its skin the window would be invisible.
    const QString skinFile = programFolder() + QStringLiteral("skins/skin_main.ini");
    if (!QFileInfo(skinFile).isReadable())
        return reportStartFailure(argc, argv, [&skinFile] {
            return QCoreApplication::translate(
                "Application", "The Vexa keyboard configurator cannot start: its skin %1 cannot be read.")
                .arg(skinFile);
        });

    MainWindow::Options options;
    options.programFolder = programFolder();
    options.dataFolder = userDataFolder(options.programFolder.toStdString());
    MainWindow window(std::move(options));
    QObject::connect(&window, &MainWindow::finished, &application, [&application] { application.quit(); });
    window.initialize();
    window.show();
    ShowRequestListener showRequests;
    if (showRequests.listen(runtimeFolder()))
        QObject::connect(&showRequests, &ShowRequestListener::showRequested, &window,
            [&window](const ShowRequest& request) { window.bringToFront(request.activationToken); });
    else
        qCWarning(lcDesktop, "A later start cannot show this window: %s", showRequests.failure().c_str());
    application.exec();
    window.shutdown();
    return 0;
}

} // namespace vexa
