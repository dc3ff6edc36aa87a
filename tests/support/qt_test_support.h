#pragma once

// What the Qt tests share: readable QStrings, a log capture, waiting on the event loop.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QString>
#include <QWidget>

#include <QtGlobal>

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace vexa::testing {

/// Records what the program logs while it lives (from any thread); one at a time.
class LogCapture {
public:
    struct Entry {
        QtMsgType type;
        std::string category;
        QString text;
    };

    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::record);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The messages of `type` logged in `category`.
    std::vector<QString> inCategory(std::string_view category, QtMsgType type = QtWarningMsg) const
    {
        std::lock_guard guard(m_lock);
        std::vector<QString> found;
        for (const Entry& entry : m_entries)
            if (entry.type == type && entry.category == category)
                found.push_back(entry.text);
        return found;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        LogCapture* capture = s_current;
        if (!capture)
            return;
        std::lock_guard guard(capture->m_lock);
        capture->m_entries.push_back({ type, context.category ? context.category : "", text });
    }

    inline static LogCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
};

/// Runs the event loop until `done` holds or five seconds pass; returns whether it held.
inline bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

/// Delivers everything already posted (posted messages may post further ones).
inline void drainPosted()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace vexa::testing

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

namespace vexa::testing {

/// Delivers a mouse event to `widget` at a point in its own coordinates, through the
/// application (event filters see it, as they see real input).
inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton,
    Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/// Tells `widget` that the pointer came in at `local`, or went out, as the application does when
/// the pointer crosses its edge.
inline void sendEnter(QWidget* widget, QPoint local)
{
    QEnterEvent event { QPointF(local), QPointF(local), QPointF(widget->mapToGlobal(local)) };
    QApplication::sendEvent(widget, &event);
}

inline void sendLeave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

/// A solid picture of one colour.
inline QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace vexa::testing
