#include "platform/active_window_watcher.h"

#include "platform/desktop_entries.h"
#include "system/log_categories.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWindow>

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vexa {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* xcb(void* connection)
{
    return static_cast<xcb_connection_t*>(connection);
}

uint32_t internAtom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

/// The bytes of a window property; empty when it is missing. At most `maxLongs` 32-bit units.
QByteArray readProperty(xcb_connection_t* c, uint32_t window, uint32_t atom, uint32_t type, uint32_t maxLongs = 1024)
{
    if (!window || atom == XCB_ATOM_NONE)
        return {};
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, type, 0, maxLongs), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

uint32_t firstWord(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return 0;
    uint32_t word = 0;
    std::memcpy(&word, bytes.constData(), 4);
    return word;
}

/// Adds `mask` to the events this connection selects on `window`, keeping what is selected
/// already (Qt itself listens on the root window).
void addEventMask(xcb_connection_t* c, uint32_t window, uint32_t mask)
{
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes)
        return;
    const uint32_t events = attributes->your_event_mask | mask;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c);
}

/// The smallest icon of _NET_WM_ICON that is at least 16 pixels wide (or the largest there is).
QIcon iconOf(const QByteArray& data)
{
    const auto* words = reinterpret_cast<const uint32_t*>(data.constData());
    const qsizetype count = data.size() / 4;
    QImage best;
    for (qsizetype i = 0; i + 2 <= count;) {
        const uint32_t width = words[i];
        const uint32_t height = words[i + 1];
        const qsizetype pixels = static_cast<qsizetype>(width) * height;
        if (width == 0 || height == 0 || width > 1024 || height > 1024 || i + 2 + pixels > count)
            break;
        const bool better = best.isNull() || (best.width() < 16 && static_cast<int>(width) > best.width())
            || (static_cast<int>(width) >= 16 && static_cast<int>(width) < best.width());
        if (better) {
            QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(image.scanLine(static_cast<int>(y)), words + i + 2 + y * width, width * 4);
            best = image;
        }
        i += 2 + pixels;
    }
    return best.isNull() ? QIcon() : QIcon(QPixmap::fromImage(best));
}

} // namespace

ActiveWindowWatcher::ActiveWindowWatcher(QObject* parent)
    : FocusSource(parent)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        m_reason = tr("This desktop does not tell other programs which window is in front, so the profile "
                      "cannot follow the application; choose it by hand.");
        return;
    }
    xcb_connection_t* c = x11->connection();
    m_connection = c;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    m_netActiveWindow = internAtom(c, "_NET_ACTIVE_WINDOW");
    m_netClientList = internAtom(c, "_NET_CLIENT_LIST");
    m_netWmPid = internAtom(c, "_NET_WM_PID");
    m_netWmIcon = internAtom(c, "_NET_WM_ICON");
    m_gtkApplicationId = internAtom(c, "_GTK_APPLICATION_ID");
    m_utf8String = internAtom(c, "UTF8_STRING");
    m_netWmWindowType = internAtom(c, "_NET_WM_WINDOW_TYPE");
    m_netWmState = internAtom(c, "_NET_WM_STATE");
    m_skipTaskbar = internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    for (const char* type : { "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_SPLASH",
             "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
             "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
             "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_DND" })
        m_unlistedTypes.push_back(internAtom(c, type));
    addEventMask(c, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE);
    QCoreApplication::instance()->installNativeEventFilter(this);
    readActiveWindow();
}

QString ActiveWindowWatcher::description() const
{
    return tr("the X server's active window");
}

ActiveWindowWatcher::~ActiveWindowWatcher()
{
    if (m_connection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool ActiveWindowWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    const bool activeChanged = notify->window == m_root && notify->atom == m_netActiveWindow;
    const bool classChanged = m_activeId && notify->window == m_activeId
        && (notify->atom == XCB_ATOM_WM_CLASS || notify->atom == m_netWmPid || notify->atom == m_gtkApplicationId);
    if (activeChanged || classChanged)
        readActiveWindow();
    return false; // Qt handles the root window's other properties itself
}

void ActiveWindowWatcher::readActiveWindow()
{
    xcb_connection_t* c = xcb(m_connection);
    const uint32_t window = firstWord(readProperty(c, m_root, m_netActiveWindow, XCB_ATOM_WINDOW, 1));
    if (window != m_activeId) {
        m_activeId = window;
        watchWindow(window);
    }
    m_active = describe(window);
    Q_EMIT activeWindowChanged(m_active);
}

void ActiveWindowWatcher::watchWindow(uint32_t window)
{
    // A class set after the window came to the front (some programs map first) is seen too.
    if (window)
        addEventMask(xcb(m_connection), window, XCB_EVENT_MASK_PROPERTY_CHANGE);
}

ActiveWindow ActiveWindowWatcher::describe(uint32_t window) const
{
    ActiveWindow active;
    if (!window)
        return active;
    xcb_connection_t* c = xcb(m_connection);
    active.present = true;
    for (QWindow* own : QGuiApplication::allWindows()) {
        if (own->handle() && own->winId() == window)
            active.ownWindow = true;
    }
    // WM_CLASS is "instance\0class\0": the class first, it names the application best.
    const QList<QByteArray> names = readProperty(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    std::vector<std::string> identities;
    auto addIdentity = [&identities](const QString& name) {
        const std::string text = name.trimmed().toStdString();
        if (!text.empty() && std::find(identities.begin(), identities.end(), text) == identities.end())
            identities.push_back(text);
    };
    if (names.size() >= 2)
        addIdentity(QString::fromLocal8Bit(names[1]));
    if (!names.isEmpty())
        addIdentity(QString::fromLocal8Bit(names[0]));
    addIdentity(QString::fromUtf8(readProperty(c, window, m_gtkApplicationId, m_utf8String)));
    const uint32_t pid = firstWord(readProperty(c, window, m_netWmPid, XCB_ATOM_CARDINAL, 1));
    if (pid && pid == static_cast<uint32_t>(getpid()))
        active.ownWindow = true;
    addIdentity(executableOfProcess(pid));
    active.identities = std::move(identities);
    return active;
}

std::vector<DesktopApplication> ActiveWindowWatcher::applications() const
{
    std::vector<DesktopApplication> found;
    if (!m_connection)
        return found;
    xcb_connection_t* c = xcb(m_connection);
    const QByteArray list = readProperty(c, m_root, m_netClientList, XCB_ATOM_WINDOW, 4096);
    for (qsizetype i = 0; i + 4 <= list.size(); i += 4) {
        uint32_t window = 0;
        std::memcpy(&window, list.constData() + i, 4);
        if (!isApplicationWindow(window))
            continue;
        ActiveWindow described = describe(window);
        if (described.ownWindow || described.identities.empty())
            continue;
        found.push_back({ QString::fromStdString(described.identities.front()),
            iconOf(readProperty(c, window, m_netWmIcon, XCB_ATOM_CARDINAL, 65536)), std::move(described.identities) });
    }
    return uniqueApplicationsByName(std::move(found));
}

bool ActiveWindowWatcher::isApplicationWindow(uint32_t window) const
{
    xcb_connection_t* c = xcb(m_connection);
    const auto holds = [](const QByteArray& atoms, uint32_t atom) {
        for (qsizetype i = 0; atom != XCB_ATOM_NONE && i + 4 <= atoms.size(); i += 4) {
            uint32_t word = 0;
            std::memcpy(&word, atoms.constData() + i, 4);
            if (word == atom)
                return true;
        }
        return false;
    };
    const QByteArray types = readProperty(c, window, m_netWmWindowType, XCB_ATOM_ATOM, 32);
    for (uint32_t unlisted : m_unlistedTypes) {
        if (holds(types, unlisted))
            return false;
    }
    return !holds(readProperty(c, window, m_netWmState, XCB_ATOM_ATOM, 32), m_skipTaskbar);
}

} // namespace vexa
