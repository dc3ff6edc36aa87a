#pragma once

#include "core/file_descriptor.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <string>

class QSocketNotifier;

namespace vexa {

/// The socket beside the single-instance lock through which a later start asks the running copy
/// to show its window.
constexpr const char* kShowRequestSocket = "OrvaneVexaGamingKeyboardCfg.show";

/// What a later start passes on: the desktop's activation token it was started with (Wayland's
/// XDG_ACTIVATION_TOKEN or X11's DESKTOP_STARTUP_ID), so that the running copy may take the focus.
struct ShowRequest {
    QString activationToken;
    QString startupId;
};

/// The running copy's side: takes show requests from later starts of the same user, one datagram
/// each, on the event loop.
class ShowRequestListener : public QObject {
    Q_OBJECT
public:
    explicit ShowRequestListener(QObject* parent = nullptr);
    ~ShowRequestListener() override;
    ShowRequestListener(const ShowRequestListener&) = delete;
    ShowRequestListener& operator=(const ShowRequestListener&) = delete;

    /// Listens in `folder`, the lock's folder; the caller holds the lock, so a socket left there by
    /// a copy that died is replaced. False, with the reason in failure(), when it cannot.
    bool listen(const std::string& folder);
    const std::string& failure() const { return m_failure; }

Q_SIGNALS:
    /// A later start of the same user asked for the window.
    void showRequested(const vexa::ShowRequest& request);

private:
    void receive();
    void close();

    FileDescriptor m_socket;
    std::string m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::string m_failure;
};

/// Asks the copy that holds the lock in `folder` to show its window, trying again until
/// `deadline` while that copy is still starting. False when no copy took the request.
bool requestShow(const std::string& folder, const ShowRequest& request, std::chrono::milliseconds deadline);

/// The request a start of this process would pass on, from its environment.
ShowRequest showRequestFromEnvironment();

} // namespace vexa
