#pragma once

// Test programs keep the user's configuration and runtime folders out of their way.
#include <QDir>
#include <QFile>
#include <QString>

namespace vexa::test {

/// Points XDG_CONFIG_HOME and XDG_RUNTIME_DIR below `home` (the runtime folder private, as the
/// desktop makes it). Call before the QApplication is made.
inline void useTemporaryUserFolders(const QString& home)
{
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + "/runtime").toUtf8());
    QDir().mkpath(home + "/config");
    QDir().mkpath(home + "/runtime");
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace vexa::test
