#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexa::test {

/// An Xvfb server of its own for one test, stopped with the object. `name()` is empty when
/// Xvfb is not installed or did not start within the deadline.
class VirtualDisplay {
public:
    /// `screen` is Xvfb's screen geometry, width x height x depth.
    explicit VirtualDisplay(
        std::chrono::milliseconds deadline = std::chrono::seconds(20), std::string screen = "1280x900x24")
        : m_screen(std::move(screen))
    {
        // A server that names its display but then takes no client (seen now and then on a busy
        // machine) is replaced by a new one.
        for (int attempt = 0; attempt < 3 && m_name.empty(); ++attempt) {
            stop();
            start(deadline);
            if (!m_name.empty() && !acceptsClients(m_name))
                stop();
        }
    }
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return m_name; }

private:
    void start(std::chrono::milliseconds deadline)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: without it the server resets whenever its last client leaves (the probe
            // below, a short xdotool call), and a client that connects during the reset is refused.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", m_screen.c_str(), "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes its display number to the pipe once it accepts clients.
        pollfd ready { fds[0], POLLIN, 0 };
        std::string number;
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                break;
            char c;
            if (::read(fds[0], &c, 1) != 1)
                break;
            if (c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty())
            m_name = ":" + number;
    }

    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        m_name.clear();
    }

    /// Whether the server of `name` takes a connection on its local socket.
    static bool acceptsClients(const std::string& name)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + name.substr(1);
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    pid_t m_pid = -1;
    std::string m_screen;
    std::string m_name;
};

/// Whether input can be typed on a virtual display here: Xvfb to show it and xdotool to type.
inline bool canTypeOnVirtualDisplay()
{
    return std::system("command -v xdotool >/dev/null && command -v Xvfb >/dev/null") == 0;
}

/// Points this process's X clients, the hook library's X11 source among them, at `display`.
inline void captureInputFrom(const VirtualDisplay& display)
{
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("VEXA_HOOK_SOURCE", "x11", 1);
}

/// Runs a command line with `display` as $DISPLAY and waits for it; its exit status.
inline int runOnDisplay(const std::string& display, const std::string& command)
{
    return std::system(("DISPLAY=" + display + " " + command + " >/dev/null 2>&1").c_str());
}

/// Runs a command line with `display` as $DISPLAY and waits for it; its standard output.
inline std::string outputOnDisplay(const std::string& display, const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        ::pclose(pipe);
    }
    return output;
}

} // namespace vexa::test
