#pragma once

#include <QObject>
#include <QString>

#include <string>

class QImage;
class QWidget;

namespace vexa {

class DeviceSession;
class MainSkin;
struct ConfigData;

/// The advanced page: the on-screen strike overlay switch, the start/stop button of a typing
/// measurement with its two APM labels, and the drawing of the measurement (the APM graph and the
/// strike heat map over the keyboard). The measurement itself, with its 3-second realtime poll,
/// is the device session's.
class StatisticsPage : public QObject {
    Q_OBJECT
public:
    StatisticsPage(QWidget* window, MainSkin& skin, DeviceSession& session, QString programFolder);

    /// Whether config.ini in `dataFolder` asks for the tab of the advanced page ([Setting]
    /// ShowStatistics other than 0). Without the setting the tab stays hidden.
    static bool tabRequested(const std::string& dataFolder);
    /// Shows the tab of the advanced page when config.ini asks for it; otherwise leaves it hidden.
    void showTabIfRequested(const std::string& dataFolder);

    /// The statistics button: flips between running and stopped, swaps its pictures and starts or
    /// stops the measurement.
    void toggle();
    bool isRunning() const { return m_running; }

    /// The OSD switch: flips OSDEnabled and shows it on the switch.
    void toggleOsd();
    /// Sets the switch's pressed state to OSDEnabled when it differs.
    void syncOsdSwitch();

    /// Draws the graph and, while OSDEnabled is on, the heat map into `frame`; nothing while the
    /// measurement's history span is not above 0.
    void paint(QImage& frame) const;

private:
    void showLabels();
    ConfigData& working() const;

    QWidget* m_window;
    MainSkin& m_skin;
    DeviceSession& m_session;
    QString m_programFolder;
    bool m_running = false;
};

} // namespace vexa
