#include "platform/service_control.h"

#include "app/data_folders.h"

#include <QProcess>
#include <QStringList>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa {

namespace {

bool isFile(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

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

} // namespace

ServiceControl::ServiceControl(std::string programFolder)
    : m_programFolder(std::move(programFolder))
{
    if (!m_programFolder.empty() && m_programFolder.back() != '/')
        m_programFolder += '/';
}

bool ServiceControl::hasUserUnit()
{
    const std::string unit = std::string("systemd/user/") + SERVICE_NAME + ".service";
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty())
        config = environment("HOME") + "/.config";
    std::string data = environment("XDG_DATA_HOME");
    if (data.empty())
        data = environment("HOME") + "/.local/share";
    for (const std::string& folder :
        { config, data, std::string("/etc"), std::string("/usr/local/lib"), std::string("/usr/lib") }) {
        if (!folder.empty() && folder[0] == '/' && isFile(folder + "/" + unit))
            return true;
    }
    return false;
}

void ServiceControl::start()
{
    if (hasUserUnit()) {
        startDetached(QStringLiteral("systemctl"), { QStringLiteral("--user"), QStringLiteral("start"), SERVICE_NAME });
        return;
    }
    startDetached(QString::fromStdString(m_programFolder + SERVICE_EXECUTABLE), {});
}

void ServiceControl::stop()
{
    if (hasUserUnit()) {
        startDetached(QStringLiteral("systemctl"), { QStringLiteral("--user"), QStringLiteral("stop"), SERVICE_NAME });
        return;
    }
    std::ifstream in(ServiceStateFilePath(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const int pid = pidInStateText(text);
    // The state file is only a hint: a stale or forged pid must not make us signal another program.
    if (pid > 0 && runsServiceExecutable(pid))
        kill(pid, SIGTERM);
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

bool ServiceControl::runsServiceExecutable(int pid)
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
    const std::string name = std::string("/") + SERVICE_EXECUTABLE;
    return path.ends_with(name);
}

} // namespace vexa
