#include "support/program_session.h"

#include "support/close_request.h"

#include "core/macros/macro_file.h"
#include "core/skin/skin_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>

namespace vexa::test {

namespace {

const std::string kProgramFolder = VEXA_PROGRAM_DIR;
const char* const kWindowTitle = "^Vexa_Driver_Config$";

/// Runs `command` through the shell; its standard output.
std::string capture(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    ::pclose(pipe);
    return output;
}

std::string coordinates(QPoint p)
{
    return std::to_string(p.x()) + " " + std::to_string(p.y());
}

/// The name of the running test, usable as a file name.
std::string currentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scenario";
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_')
            c = '_';
    }
    return name;
}

} // namespace

ProgramSession::ProgramSession()
    : ProgramSession(Options {})
{
}

ProgramSession::ProgramSession(const Options& options)
    : m_display(std::chrono::seconds(20), options.screen)
    , m_dataFolder(m_temp.folder() + "config/Orvane Vexa/")
    , m_runtimeFolder(m_temp.folder() + "run/")
    , m_wantsWindowManager(options.windowManager)
    , m_windowOnX(options.windowOnX)
{
    std::filesystem::create_directories(m_runtimeFolder);
    std::filesystem::permissions(m_runtimeFolder, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(m_dataFolder + "Macros");

    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(m_display.name()));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtimeFolder));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(m_temp.folder() + "config/"));
    m_environment.insert(QStringLiteral("VEXA_HOOK_SOURCE"), QStringLiteral("x11"));
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const auto& [name, value] : options.environment)
        m_environment.insert(name, value);
    m_program.setProcessEnvironment(m_environment);
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    // The window manager comes first, so that what a test starts before the program is managed too.
    if (m_wantsWindowManager && !m_display.name().empty())
        startWindowManager();
}

ProgramSession::~ProgramSession()
{
    if (::testing::Test::HasFailure() && !m_display.name().empty())
        std::cerr << "[ scenario ] " << describe() << std::endl;
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        if (!m_program.waitForFinished(30000))
            m_program.kill();
        m_program.waitForFinished(5000);
    }
    stopService();
}

bool ProgramSession::canRun()
{
    return canTypeOnVirtualDisplay() && !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
}

void ProgramSession::seedFile(const std::string& relativePath, const std::string& bytes)
{
    const std::filesystem::path path = m_dataFolder + relativePath;
    std::filesystem::create_directories(path.parent_path());
    writeFile(path.string(), bytes);
}

void ProgramSession::seedMacro(const std::string& name, const std::vector<MacroEvent>& events)
{
    CurrentMacro macro;
    macro.name = name;
    macro.count = static_cast<int>(std::min(events.size(), macro.events.size()));
    std::copy_n(events.begin(), macro.count, macro.events.begin());
    writeMacroFile(m_dataFolder + "Macros/" + name + ".ini", macro);
}

void ProgramSession::seedConfigValue(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string config = m_dataFolder + "config.ini";
    if (!std::filesystem::exists(config))
        std::filesystem::copy_file(kProgramFolder + "config.ini", config);
    IniFile(config).writeString(section, key, value);
}

void ProgramSession::setLocale(const QString& locale)
{
    m_environment.insert(QStringLiteral("LANG"), locale);
    m_environment.insert(QStringLiteral("LANGUAGE"), locale.section(QLatin1Char('.'), 0, 0));
    m_environment.remove(QStringLiteral("LC_ALL"));
    m_environment.remove(QStringLiteral("LC_MESSAGES"));
    m_program.setProcessEnvironment(m_environment);
}

bool ProgramSession::start()
{
    if (m_display.name().empty())
        return false;
    if (m_wantsWindowManager && !(m_windowManager && m_windowManager->running())) {
        m_output += "openbox did not start managing the display\n";
        return false;
    }
    m_program.start(QString::fromStdString(kProgramFolder + "vexa-config"), {});
    if (!m_program.waitForStarted(30000))
        return false;
    if (m_windowOnX && !waitForWindow()) {
        recordThreadStacks();
        return false;
    }
    return waitForService() && running();
}

bool ProgramSession::startWindowManager()
{
    m_windowManager = startOnDisplay(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
    if (!m_windowManager->started())
        return false;
    // openbox names its check window on the root window once it manages the screen.
    return waitFor([&] {
        return m_windowManager->running()
            && outputOnDisplay(m_display.name(), "xprop -root _NET_SUPPORTING_WM_CHECK").find("window id")
            != std::string::npos;
    });
}

std::unique_ptr<DisplayProcess> ProgramSession::startOnDisplay(const QString& program, const QStringList& arguments) const
{
    return std::make_unique<DisplayProcess>(m_environment, program, arguments);
}

void ProgramSession::recordThreadStacks()
{
    // A program that never shows its window is stuck somewhere; where it waits tells why.
    if (!running() || QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
        return;
    m_output += m_program.readAll();
    m_output += "\n[ thread stacks ]\n";
    m_output += QByteArray::fromStdString(capture("gdb -batch -p " + std::to_string(m_program.processId())
        + " -ex 'thread apply all bt 25' 2>/dev/null | grep -E '^(Thread|#)'"));
}

bool ProgramSession::running() const
{
    return m_program.state() == QProcess::Running;
}

int ProgramSession::startAgain() const
{
    QProcess second;
    second.setProcessEnvironment(m_environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QString::fromStdString(kProgramFolder + "vexa-config"), {});
    if (!second.waitForFinished(30000)) {
        second.kill();
        second.waitForFinished(5000);
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

bool ProgramSession::waitForWindow()
{
    return waitFor(
        [&] {
            if (!running())
                return true; // checked below: a program that ended shows no window
            const std::string ids = xdotool(std::string("search --onlyvisible --name '") + kWindowTitle + "'");
            if (ids.empty())
                return false;
            const std::string id = ids.substr(0, ids.find('\n'));
            const std::string shell = xdotool("getwindowgeometry --shell " + id);
            static const std::regex xLine("X=(-?[0-9]+)"), yLine("Y=(-?[0-9]+)");
            std::smatch x, y;
            if (!std::regex_search(shell, x, xLine) || !std::regex_search(shell, y, yLine))
                return false;
            m_origin = QPoint(std::stoi(x[1].str()), std::stoi(y[1].str()));
            m_windowId = id;
            return true;
        },
        std::chrono::seconds(60))
        && running();
}

bool ProgramSession::waitForService()
{
    // The program's link runs once the service holds the lighting the program pushes after
    // connecting, and the keyboard is attached to the service.
    return waitFor(
        [&] {
            const QString status = serviceStatus();
            return status.contains(QStringLiteral("\"attached\":true"))
                && status.contains(QStringLiteral("\"effect\":{"));
        },
        std::chrono::seconds(60));
}

void ProgramSession::stopService()
{
    const std::string state = readFile(m_runtimeFolder + "VexaTapdeck/service-state");
    static const std::regex pidField("\"pid\":\\s*([0-9]+)");
    std::smatch pid;
    if (!std::regex_search(state, pid, pidField))
        return;
    const pid_t service = static_cast<pid_t>(std::stol(pid[1].str()));
    // Only a process that runs this build's service is signalled.
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/" + pid[1].str() + "/exe", error);
    if (error || exe.filename() != "vexa-tapdeck-service")
        return;
    ::kill(service, SIGTERM);
    waitFor([&] { return !std::filesystem::exists("/proc/" + pid[1].str() + "/exe"); }, std::chrono::seconds(10));
}

std::string ProgramSession::xdotool(const std::string& arguments) const
{
    return capture("DISPLAY=" + m_display.name() + " xdotool " + arguments + " 2>/dev/null");
}

std::string ProgramSession::programFolder()
{
    return kProgramFolder;
}

QRect ProgramSession::skinRect(const char* file, const char* section, int key)
{
    const SkinEntry e = parseSkinEntry(readSkinValue(kProgramFolder + "skins/" + file, section, std::to_string(key)));
    return QRect(QPoint(e.left, e.top), QPoint(e.right - 1, e.bottom - 1));
}

QRect ProgramSession::keyRect(int keyIndex)
{
    // The key buttons sit where the skin places them, moved as the window builds them.
    return skinRect("skin_main.ini", "KEYPOS", keyIndex + 20).translated(2, -17);
}

void ProgramSession::moveTo(QPoint windowPoint) const
{
    const QPoint target = m_origin + windowPoint;
    // `mousemove --sync` waits for the pointer to move: where it already is, it would wait for
    // xdotool's own time-out.
    static const std::regex xLine("X=(-?[0-9]+)"), yLine("Y=(-?[0-9]+)");
    const std::string where = xdotool("getmouselocation --shell");
    std::smatch x, y;
    if (std::regex_search(where, x, xLine) && std::regex_search(where, y, yLine)
        && QPoint(std::stoi(x[1].str()), std::stoi(y[1].str())) == target)
        return;
    xdotool("mousemove --sync " + coordinates(target));
}

void ProgramSession::click(QPoint windowPoint) const
{
    moveTo(windowPoint);
    xdotool("click 1");
}

void ProgramSession::slowClick(QPoint windowPoint) const
{
    press(windowPoint);
    // A person holds the button for about a tenth of a second; the window handles the press
    // meanwhile, on its own, before the release arrives.
    QTest::qWait(150);
    release();
}

void ProgramSession::press(QPoint windowPoint) const
{
    moveTo(windowPoint);
    xdotool("mousedown 1");
}

void ProgramSession::release() const
{
    xdotool("mouseup 1");
}

void ProgramSession::drag(QPoint from, QPoint to, int steps) const
{
    dragThrough({ from, to }, steps);
}

void ProgramSession::dragThrough(const std::vector<QPoint>& path, int stepsPerLeg) const
{
    if (path.empty())
        return;
    press(path.front());
    for (size_t leg = 1; leg < path.size(); ++leg) {
        const QPoint from = path[leg - 1];
        const QPoint to = path[leg];
        for (int step = 1; step <= stepsPerLeg; ++step)
            moveTo(from + (to - from) * step / stepsPerLeg);
    }
    release();
}

void ProgramSession::fastDrag(QPoint from, QPoint to) const
{
    press(from);
    moveTo(to);
    release();
}

void ProgramSession::keys(const std::string& keyNames) const
{
    // Without a window manager nothing gives the window the keyboard focus but this.
    xdotool("windowfocus --sync " + m_windowId + " key --delay 60 " + keyNames);
}

QImage ProgramSession::grab(QRect windowRect) const
{
    const QRect r = windowRect.translated(m_origin);
    const std::string geometry = std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+"
        + std::to_string(r.x()) + "+" + std::to_string(r.y());
    const std::string png
        = capture("DISPLAY=" + m_display.name() + " import -window root -crop " + geometry + " png:- 2>/dev/null");
    return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
}

bool ProgramSession::waitForScreen(
    QRect windowRect, const std::function<bool(const QImage&)>& condition, std::chrono::milliseconds deadline) const
{
    return waitFor([&] { return condition(grab(windowRect)); }, deadline);
}

int ProgramSession::visibleWindows() const
{
    if (!running())
        return 0;
    const std::string ids = xdotool("search --onlyvisible --pid " + std::to_string(m_program.processId()));
    return static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
}

QString ProgramSession::serviceStatus() const
{
    QProcess status;
    status.setProcessEnvironment(m_environment);
    status.start(QString::fromStdString(kProgramFolder + "vexa-tapdeck-service"), { QStringLiteral("status") });
    if (!status.waitForFinished(30000))
        return {};
    return QString::fromUtf8(status.readAllStandardOutput());
}

QJsonObject ProgramSession::serviceState() const
{
    return QJsonDocument::fromJson(serviceStatus().toUtf8()).object();
}

std::vector<int> ProgramSession::serviceMacroKeys() const
{
    std::vector<int> positions;
    for (const QJsonValue key : serviceState().value(QStringLiteral("macro_keys")).toArray())
        positions.push_back(key.toObject().value(QStringLiteral("position")).toInt(-1));
    return positions;
}

qint64 ProgramSession::serviceEffectMode() const
{
    return serviceState().value(QStringLiteral("effect")).toObject().value(QStringLiteral("mode")).toInteger(-1);
}

bool ProgramSession::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    return QTest::qWaitFor(condition, static_cast<int>(deadline.count()));
}

std::string ProgramSession::programState()
{
    m_output += m_program.readAll();
    const std::string state = m_program.state() == QProcess::NotRunning
        ? "the program ended (exit status " + std::to_string(m_program.exitCode())
            + (m_program.exitStatus() == QProcess::CrashExit ? ", crashed)" : ")")
        : "the program runs";
    return state + ", its output: " + m_output.right(12000).toStdString();
}

std::string ProgramSession::saveScreen(const std::string& name) const
{
    const std::string file = std::filesystem::current_path().string() + "/" + name + ".png";
    runOnDisplay(m_display.name(), "import -window root '" + file + "'");
    return "screen saved to " + file;
}

std::string ProgramSession::describe()
{
    return programState() + "; " + saveScreen(currentTestName());
}

std::vector<std::string> ProgramSession::dialogIds() const
{
    std::vector<std::string> ids;
    if (!running())
        return ids;
    std::istringstream lines(xdotool("search --onlyvisible --pid " + std::to_string(m_program.processId())));
    for (std::string id; std::getline(lines, id);) {
        if (!id.empty() && id != m_windowId)
            ids.push_back(id);
    }
    return ids;
}

std::vector<QRect> ProgramSession::dialogs() const
{
    std::vector<QRect> rects;
    static const std::regex field("(X|Y|WIDTH|HEIGHT)=(-?[0-9]+)");
    for (const std::string& id : dialogIds()) {
        const std::string shell = xdotool("getwindowgeometry --shell " + id);
        int x = 0, y = 0, width = 0, height = 0;
        for (auto it = std::sregex_iterator(shell.begin(), shell.end(), field); it != std::sregex_iterator(); ++it) {
            const int value = std::stoi((*it)[2].str());
            const std::string name = (*it)[1].str();
            (name == "X" ? x : name == "Y" ? y : name == "WIDTH" ? width : height) = value;
        }
        rects.push_back(QRect(QPoint(x, y) - m_origin, QSize(width, height)));
    }
    return rects;
}

void ProgramSession::typeIntoDialog(const std::string& text, const std::string& keyNames) const
{
    const std::vector<std::string> ids = dialogIds();
    if (ids.empty())
        return;
    // Without a window manager nothing gives the dialog the keyboard focus but this.
    xdotool("windowfocus --sync " + ids.front() + " type --delay 20 '" + text + "'");
    xdotool("windowfocus --sync " + ids.front() + " key --delay 60 " + keyNames);
}

bool ProgramSession::requestClose() const
{
    return !m_windowId.empty() && sendCloseRequest(m_display.name(), std::stoul(m_windowId));
}

} // namespace vexa::test
