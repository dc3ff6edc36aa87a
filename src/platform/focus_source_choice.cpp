#include "platform/focus_source_choice.h"

#include "platform/active_window_watcher.h"
#include "platform/gnome_focus_source.h"
#include "platform/kwin_focus_source.h"
#include "platform/wlroots_focus_source.h"
#include "system/log_categories.h"

#include <QtGlobal>

namespace vexa {

namespace {

std::unique_ptr<FocusSource> chooseOnWayland()
{
    if (std::unique_ptr<FocusSource> wlroots = WlrootsFocusSource::connect())
        return wlroots;
    if (KWinFocusSource::isAvailable())
        return std::make_unique<KWinFocusSource>();
    if (GnomeFocusSource::isAvailable()) {
        auto x11 = std::make_unique<ActiveWindowWatcher>();
        return std::make_unique<GnomeFocusSource>(x11->isWorking() ? std::move(x11) : nullptr);
    }
    return nullptr;
}

} // namespace

std::unique_ptr<FocusSource> chooseFocusSource()
{
    std::unique_ptr<FocusSource> source;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        source = chooseOnWayland();
    if (!source)
        source = std::make_unique<ActiveWindowWatcher>();
    if (source->isWorking())
        qCInfo(lcDesktop, "The profile follows the window in front through %s", qPrintable(source->description()));
    else
        qCInfo(lcDesktop, "The profile cannot follow the window in front (%s): %s", qPrintable(source->description()),
            qPrintable(source->problem()));
    return source;
}

} // namespace vexa
