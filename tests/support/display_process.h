#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vexa::test {

/// A program started on a test's display (a window manager, a tray, another application), killed
/// when the object goes.
class DisplayProcess {
public:
    DisplayProcess(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments)
    {
        m_process.setProcessEnvironment(environment);
        // Unread output would fill the pipe and stop the process.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, arguments);
    }
    ~DisplayProcess()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    DisplayProcess(const DisplayProcess&) = delete;
    DisplayProcess& operator=(const DisplayProcess&) = delete;

    bool started() { return m_process.waitForStarted(5000); }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
};

} // namespace vexa::test
