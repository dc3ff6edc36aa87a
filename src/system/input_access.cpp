#include "system/input_access.h"

#include <QDir>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

namespace vexa {

bool hearsNativeWaylandInput()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const QDir devices(QStringLiteral("/dev/input"));
    for (const QString& name : devices.entryList({ QStringLiteral("event*") }, QDir::System)) {
        const int fd = ::open(QFile::encodeName(devices.filePath(name)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

} // namespace vexa
