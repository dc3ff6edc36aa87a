#include "ui/statistics_page.h"

#include "core/config/config_store.h"
#include "core/config/ini_file.h"
#include "widgets/skinned_push_button.h"
#include "widgets/shaped_button.h"
#include "platform/colors.h"
#include "system/device_session.h"
#include "core/device/statistics_drawing.h"
#include "ui/main_skin.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

namespace vexa {

namespace {

constexpr uint32_t kGraphColor = 0x0000FF;

} // namespace

StatisticsPage::StatisticsPage(QWidget* window, MainSkin& skin, DeviceSession& session, QString programFolder)
    : QObject(nullptr) // owned by the window's unique_ptr
    , m_window(window)
    , m_skin(skin)
    , m_session(session)
    , m_programFolder(std::move(programFolder))
{
    connect(&m_session, &DeviceSession::statisticsChanged, this, [this] {
        showLabels();
        m_window->update();
    });
}

ConfigData& StatisticsPage::working() const
{
    return m_session.workingConfig();
}

bool StatisticsPage::tabRequested(const std::string& dataFolder)
{
    return IniFile(configFileOf(dataFolder)).readInt("Setting", "ShowStatistics", 0) != 0;
}

void StatisticsPage::showTabIfRequested(const std::string& dataFolder)
{
    if (!tabRequested(dataFolder))
        return;
    if (QWidget* tab = m_skin.titleBar.statisticsTab)
        tab->show();
}

void StatisticsPage::toggle()
{
    m_running = !m_running;
    const QString skins = m_programFolder + QStringLiteral("skins/");
    const QString prefix = m_running ? QStringLiteral("APMStop") : QStringLiteral("APMStart");
    if (m_skin.statistics.startStop) {
        const QString one = skins + prefix + QStringLiteral("1.bmp");
        const QString two = skins + prefix + QStringLiteral("2.bmp");
        m_skin.statistics.startStop->setImages(one, two, two, one);
    }
    if (m_running)
        m_session.startStatistics();
    else
        m_session.stopStatistics();
}

void StatisticsPage::toggleOsd()
{
    working().OSDEnabled = working().OSDEnabled ? 0 : 1;
    syncOsdSwitch();
    // The heat map is drawn only while the switch is on.
    m_window->update();
}

void StatisticsPage::syncOsdSwitch()
{
    SkinnedPushButton* osd = m_skin.statistics.osdSwitch;
    if (osd)
        osd->setChecked(working().OSDEnabled != 0);
}

void StatisticsPage::showLabels()
{
    if (SkinnedPushButton* current = m_skin.statistics.current)
        current->setCaption(QString::fromStdString(m_session.currentApmLabel()));
    if (SkinnedPushButton* highest = m_skin.statistics.highest)
        highest->setCaption(QString::fromStdString(m_session.highestApmLabel()));
}

void StatisticsPage::paint(QImage& frame) const
{
    const ApmStatistics& s = m_session.statistics();
    if (s.historySpan <= 0)
        return;
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect& chartRect = m_skin.statistics.chart;
    const ChartRect chart { chartRect.left(), chartRect.top(), chartRect.left() + chartRect.width(),
        chartRect.top() + chartRect.height() };
    QPolygon line;
    for (const ChartPoint& point : apmGraphPoints(chart, s))
        line << QPoint(point.x, point.y);
    painter.setPen(QPen(fromColorRef(kGraphColor), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The chart is 300 actions per minute high; a faster typist's line leaves it at the top
    // instead of crossing the keyboard and the rest of the window. The 2-pixel pen may stand
    // one pixel over the chart's edges.
    painter.setClipRect(chartRect.adjusted(-1, -1, 1, 1));
    painter.drawPolyline(line);
    painter.setClipping(false);

    if (!working().OSDEnabled)
        return;
    for (int p = 0; p < kKeyCount; ++p) {
        const QColor color = fromColorRef(heatMapColor(s.strikes[static_cast<size_t>(p)], s.maxStrikes));
        for (const QRect& part : m_skin.keys.keyRegions[static_cast<size_t>(p)])
            painter.fillRect(part, color);
        const QRect outline = m_skin.positionRect(p).adjusted(2, 2, -2, -2);
        if (outline.isEmpty())
            continue;
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(outline);
    }
}

} // namespace vexa
