#include "platform/pointer.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include <optional>

namespace vexa {

namespace {

class PointerFilter : public QObject {
public:
    std::optional<QPoint> last;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            last = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

PointerFilter* filter()
{
    static PointerFilter* instance = nullptr;
    if (!instance && qApp) {
        instance = new PointerFilter;
        instance->setParent(qApp);
        qApp->installEventFilter(instance);
        QObject::connect(qApp, &QObject::destroyed, [] { instance = nullptr; });
    }
    return instance;
}

bool takesInput(const QWidget* window)
{
    return window->isVisible() && !window->testAttribute(Qt::WA_TransparentForMouseEvents)
        && !window->windowFlags().testFlag(Qt::WindowTransparentForInput);
}

} // namespace

void trackPointer()
{
    filter();
}

QPoint pointerPosition()
{
    // An X server tells where the pointer is now, also outside the program's windows (a click on
    // another window while recording is not a click on the record button the pointer last
    // crossed). Elsewhere only the program's own mouse events tell.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QCursor::pos();
    if (auto* f = filter(); f && f->last)
        return *f->last;
    return QCursor::pos();
}

QWidget* widgetUnder(QPoint globalPos)
{
    QWidget* window = QApplication::topLevelAt(globalPos);
    if (!window || !takesInput(window)) {
        window = nullptr;
        // Popups and tool windows sit above ordinary windows.
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            if (!takesInput(candidate) || !candidate->geometry().contains(globalPos))
                continue;
            if (!window || candidate->windowType() == Qt::Popup || candidate->windowType() == Qt::Tool)
                window = candidate;
        }
    }
    if (!window)
        return nullptr;
    const QPoint local = window->mapFromGlobal(globalPos);
    if (!window->mask().isEmpty() && !window->mask().contains(local))
        return nullptr;
    QWidget* child = window->childAt(local);
    return child ? child : window;
}

} // namespace vexa
