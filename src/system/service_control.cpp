#include "system/service_control.h"

#include "core/config/data_folders.h"
#include "system/log_categories.h"
#include "system/user_unit.h"

#include <QProcess>
#include <QStringList>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace vexa {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// Runs a program detached, its output thrown away; false when it cannot be started.
bool startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

/// Runs `systemctl --user VERB kServiceName` and waits for it, at most kCommandWaitMs. Empty
/// when it succeeded; otherwise why not, for the log.
QString systemctl(const char* verb)
{
    QProcess process;
    process.setProgram(QStringLiteral("systemctl"));
    process.setArguments(
        { QStringLiteral("--user"), QString::fromLatin1(verb), QString::fromLatin1(ServiceControl::kServiceName) });
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(ServiceControl::kCommandWaitMs))
        return process.errorString();
    if (!process.waitForFinished(ServiceControl::kCommandWaitMs)) {
        process.kill();
        process.waitForFinished(1000);
        return QStringLiteral("no answer within %1 ms").arg(ServiceControl::kCommandWaitMs);
    }
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("systemctl crashed");
    if (process.exitCode() != 0)
        return QStringLiteral("exit code %1: %2").arg(process.exitCode()).arg(output);
    return {};
}

} // namespace

ServiceControl::ServiceControl(std::string programFolder)
    : m_programFolder(std::move(programFolder))
{
    if (!m_programFolder.empty() && m_programFolder.back() != '/')
        m_programFolder += '/';
}

ServiceControl::~ServiceControl()
{
    if (m_stopping.joinable())
        m_stopping.join();
}

bool ServiceControl::userUnitRunsOurService() const
{
    const std::string unit = findUserUnitFile(std::string(kServiceName) + ".service");
    if (unit.empty())
        return false;
    std::ifstream in(unit, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    const std::string program = resolvedPath(unitExecStartProgram(text, environment("HOME")));
    const std::string ours = resolvedPath(m_programFolder + kServiceExecutable);
    if (!program.empty() && program == ours)
        return true;
    qCDebug(lcServiceControl, "the user unit %s runs %s, not the service beside the program", unit.c_str(),
        program.empty() ? "an unknown program" : program.c_str());
    return false;
}

void ServiceControl::start()
{
    if (!userUnitRunsOurService()) {
        startBundled();
        return;
    }
    const QString failure = systemctl("start");
    if (!failure.isEmpty()) {
        qCWarning(lcServiceControl, "systemctl --user start %s failed (%s); starting the bundled service", kServiceName,
            qUtf8Printable(failure));
        startBundled();
        return;
    }
    // An enabled unit is the user's background service: it plays the macro keys without us.
    if (systemctl("is-enabled").isEmpty()) {
        qCDebug(lcServiceControl, "the background service %s runs", kServiceName);
        m_started = Started::BackgroundService;
        return;
    }
    qCDebug(lcServiceControl, "started the user unit %s", kServiceName);
    m_started = Started::UserUnit;
}

void ServiceControl::startBundled()
{
    m_started = Started::Bundled;
    const std::string program = m_programFolder + kServiceExecutable;
    if (!startDetached(QString::fromStdString(program), {})) {
        qCWarning(lcServiceControl, "cannot start the bundled service %s", program.c_str());
        return;
    }
    qCDebug(lcServiceControl, "started the bundled service %s", program.c_str());
}

void ServiceControl::stop()
{
    switch (m_started.load()) {
    case Started::Nothing:
        return;
    case Started::BackgroundService:
        qCDebug(lcServiceControl, "leaving the background service %s running", kServiceName);
        return;
    case Started::UserUnit:
        if (m_stopping.joinable())
            m_stopping.join();
        m_stopping = std::thread([] {
            const QString failure = systemctl("stop");
            if (!failure.isEmpty())
                qCWarning(
                    lcServiceControl, "systemctl --user stop %s failed (%s)", kServiceName, qUtf8Printable(failure));
            else
                qCDebug(lcServiceControl, "stopped the user unit %s", kServiceName);
        });
        return;
    case Started::Bundled:
        stopBundled();
        return;
    }
}

void ServiceControl::stopBundled()
{
    std::ifstream in(serviceStateFilePath(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const int pid = pidInStateText(text);
    // The state file is only a hint: a stale or forged pid must not make us signal another program.
    if (pid <= 0 || !runsOurService(pid)) {
        qCDebug(lcServiceControl, "no bundled service to stop");
        return;
    }
    if (kill(pid, SIGTERM) != 0) {
        qCWarning(lcServiceControl, "cannot stop the bundled service (pid %d): %s", pid, std::strerror(errno));
        return;
    }
    qCDebug(lcServiceControl, "stopped the bundled service (pid %d)", pid);
}

int ServiceControl::pidInStateText(const std::string& text)
{
    const std::string key = "\"pid\":";
    const size_t found = text.find(key);
    if (found == std::string::npos)
        return 0;
    size_t i = found + key.size();
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    long pid = 0;
    const size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        pid = pid * 10 + (text[i] - '0');
        if (pid > 0x3FFFFFFF)
            return 0;
        ++i;
    }
    if (i == digits || (i < text.size() && text[i] != ',' && text[i] != '}'))
        return 0;
    return static_cast<int>(pid);
}

bool ServiceControl::runsOurService(int pid) const
{
    char target[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return false;
    std::string path(target, static_cast<size_t>(length));
    // A service whose file was replaced while it ran is still ours.
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    // The kernel names the file with its links resolved; ours may lie behind a link.
    const std::string ours = m_programFolder + kServiceExecutable;
    return path == ours || path == resolvedPath(ours);
}

} // namespace vexa
