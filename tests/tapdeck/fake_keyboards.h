#pragma once

#include "input_keyboard.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace vexa::test {

/// A keyboard behind a pipe: the test writes input events into it as a real keyboard would
/// deliver them, and unplugs it by closing its end. It may be read from another thread.
class FakeKeyboard {
public:
    /// Not `plugged`: the keyboard is listed once plug() is called.
    FakeKeyboard(std::string devnode, std::string name, bool plugged = true)
        : m_devnode(std::move(devnode))
        , m_name(std::move(name))
        , m_plugged(plugged)
    {
        if (::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
            m_pipe[0] = m_pipe[1] = -1;
    }
    ~FakeKeyboard()
    {
        unplug();
        if (m_pipe[0] >= 0)
            ::close(m_pipe[0]);
    }
    FakeKeyboard(const FakeKeyboard&) = delete;
    FakeKeyboard& operator=(const FakeKeyboard&) = delete;

    const std::string& devnode() const { return m_devnode; }
    const std::string& name() const { return m_name; }
    bool isPlugged() const { return m_plugged; }
    bool isGrabbed() const { return m_grabbed; }
    void setGrabbed(bool grabbed) { m_grabbed = grabbed; }
    /// The end the backend reads; each opening gets its own copy.
    int readEnd() const { return m_pipe[0]; }

    /// A key event followed by its report, as the kernel delivers them.
    void key(uint16_t code, int value)
    {
        write(EV_KEY, code, value);
        write(EV_SYN, SYN_REPORT, 0);
    }
    void tap(uint16_t code)
    {
        key(code, 1);
        key(code, 0);
    }
    void plug() { m_plugged = true; }
    /// Gone from the list first, so that the backend's look for keyboards after the read that
    /// fails does not find it again.
    void unplug()
    {
        m_plugged = false;
        if (m_pipe[1] >= 0)
            ::close(m_pipe[1]);
        m_pipe[1] = -1;
    }

private:
    void write(uint16_t type, uint16_t code, int value)
    {
        input_event event {};
        event.type = type;
        event.code = code;
        event.value = value;
        [[maybe_unused]] const ssize_t written = ::write(m_pipe[1], &event, sizeof event);
    }

    std::string m_devnode;
    std::string m_name;
    int m_pipe[2];
    std::atomic<bool> m_plugged;
    std::atomic<bool> m_grabbed = false;
};

/// The backend's view of fake keyboards that the test keeps (they outlive the backend).
class FakeKeyboardSource : public KeyboardSource {
public:
    explicit FakeKeyboardSource(std::vector<FakeKeyboard*> keyboards)
        : m_keyboards(std::move(keyboards))
    {
    }

    std::vector<InputDeviceInfo> list() override
    {
        std::vector<InputDeviceInfo> devices;
        for (const FakeKeyboard* keyboard : m_keyboards) {
            if (keyboard->isPlugged())
                devices.push_back({ keyboard->devnode(), keyboard->name(), true, true });
        }
        return devices;
    }

    std::unique_ptr<InputKeyboard> open(const std::string& devnode) override
    {
        for (FakeKeyboard* keyboard : m_keyboards) {
            if (keyboard->devnode() == devnode && keyboard->isPlugged())
                return std::make_unique<Reader>(*keyboard);
        }
        return nullptr;
    }

    std::string location() const override { return "fake keyboards"; }

private:
    class Reader : public InputKeyboard {
    public:
        explicit Reader(FakeKeyboard& keyboard)
            : m_keyboard(keyboard)
            , m_fd(::fcntl(keyboard.readEnd(), F_DUPFD_CLOEXEC, 0))
        {
        }
        ~Reader() override { ::close(m_fd); }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        int fd() const override { return m_fd; }
        std::string name() const override { return m_keyboard.name(); }
        int setGrabbed(bool grabbed) override
        {
            m_keyboard.setGrabbed(grabbed);
            return 0;
        }
        Read next(input_event& event) override
        {
            const ssize_t got = ::read(m_fd, &event, sizeof event);
            if (got == static_cast<ssize_t>(sizeof event))
                return Read::Event;
            return got < 0 && errno == EAGAIN ? Read::Empty : Read::Gone;
        }

    private:
        FakeKeyboard& m_keyboard;
        int m_fd;
    };

    std::vector<FakeKeyboard*> m_keyboards;
};

} // namespace vexa::test
