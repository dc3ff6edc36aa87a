#include "system/input_access.h"

#include "core/file_descriptor.h"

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
        const FileDescriptor device(
            ::open(QFile::encodeName(devices.filePath(name)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (device.isValid())
            return true;
    }
    return false;
}

} // namespace vexa
