#pragma once

// Hostile and broken clients of the keyboard service in a process of their own (tapdeck_load),
// started with fork and exec, so that a test or benchmark with threads can start it safely.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vexa::test {

class ServiceLoad {
public:
    /// Whether this process can start another user's storm: it runs as root, and root may
    /// become nobody here (a container may forbid it).
    static bool canActAsAnotherUser()
    {
        if (geteuid() != 0)
            return false;
        const pid_t child = fork();
        if (child == 0)
            _exit(setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 ? 0 : 1);
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    enum class Outcome { Running, CannotBecomeNobody, Failed };

    /// Another user's storm: `count` connections opened, refused and opened again. Needs root,
    /// which the load leaves for the user nobody.
    static std::vector<std::string> strangers(int port, int count)
    {
        return { "strangers", std::to_string(port), std::to_string(count) };
    }
    /// The same user's non-readers and idle clients, opened again whenever the service closes one.
    static std::vector<std::string> sameUser(int port, int nonReaders, int idle)
    {
        return { "same-user", std::to_string(port), std::to_string(nonReaders), std::to_string(idle) };
    }

    /// Starts `helper` with `arguments` and waits (up to `waitMs`) until the load is underway.
    ServiceLoad(const std::string& helper, const std::vector<std::string>& arguments, int64_t waitMs = 60000)
    {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> words { helper };
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        m_outcome = waitUntilReady(output[0], waitMs);
        close(output[0]);
    }
    ~ServiceLoad() { stop(); }
    ServiceLoad(const ServiceLoad&) = delete;
    ServiceLoad& operator=(const ServiceLoad&) = delete;

    Outcome outcome() const { return m_outcome; }

    /// Ends the load (its standard input closes) and waits for it.
    void stop()
    {
        if (m_input >= 0)
            close(m_input);
        m_input = -1;
        if (m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

private:
    Outcome waitUntilReady(int fd, int64_t waitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        std::string said;
        char buffer[256];
        while (said.find("ready\n") == std::string::npos) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait { fd, POLLIN, 0 };
            if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                return Outcome::Failed;
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) { // it ended before it was ready
                int status = 0;
                waitpid(m_pid, &status, 0);
                m_pid = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 77 ? Outcome::CannotBecomeNobody : Outcome::Failed;
            }
            said.append(buffer, static_cast<size_t>(got));
        }
        return Outcome::Running;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    Outcome m_outcome = Outcome::Failed;
};

} // namespace vexa::test
