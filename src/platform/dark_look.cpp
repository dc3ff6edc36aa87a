#include "platform/dark_look.h"

#include <QApplication>
#include <QStyleFactory>

namespace vexa {

namespace {

// The default skin's colours (graphite surfaces, one red accent).
const QColor kWindow(0x17, 0x19, 0x1e);
const QColor kBase(0x0b, 0x0c, 0x0f);
const QColor kAlternateBase(0x14, 0x15, 0x1a);
const QColor kButton(0x22, 0x24, 0x2a);
const QColor kLine(0x33, 0x36, 0x40);
const QColor kText(0xdc, 0xdf, 0xe5);
const QColor kTextDim(0x8b, 0x90, 0x9c);
const QColor kTextOff(0x4b, 0x4f, 0x59);
const QColor kAccent(0xc8, 0x00, 0x00);
// Selected text in fields (the delay editor opens with its text selected) in a blue apart from
// the red of the lists' selected rows, so that a field stands out on a selected row.
const QColor kSelection(0x2d, 0x5f, 0xc0);

// Scroll bars have no palette role for their groove and handle in every style; this one rule
// draws them the same on every list. A scroll bar with nothing to scroll is disabled by its list
// and shows no handle (a full-length handle looks like a control that can be dragged).
const char* const kScrollBarRules = R"(
QScrollBar:vertical { background: #141418; width: 12px; margin: 0; }
QScrollBar::handle:vertical { background: #3c3c46; min-height: 24px; border-radius: 4px; margin: 2px; }
QScrollBar::handle:vertical:hover { background: #5a5a66; }
QScrollBar::handle:vertical:disabled { background: transparent; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
QScrollBar:horizontal { background: #141418; height: 12px; margin: 0; }
QScrollBar::handle:horizontal { background: #3c3c46; min-width: 24px; border-radius: 4px; margin: 2px; }
QScrollBar::handle:horizontal:hover { background: #5a5a66; }
QScrollBar::handle:horizontal:disabled { background: transparent; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }
)";

} // namespace

QPalette darkPalette()
{
    QPalette palette;
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, kWindow);
        palette.setColor(group, QPalette::WindowText, disabled ? kTextOff : kText);
        palette.setColor(group, QPalette::Base, kBase);
        palette.setColor(group, QPalette::AlternateBase, kAlternateBase);
        palette.setColor(group, QPalette::ToolTipBase, kWindow);
        palette.setColor(group, QPalette::ToolTipText, kText);
        palette.setColor(group, QPalette::PlaceholderText, kTextDim);
        palette.setColor(group, QPalette::Text, disabled ? kTextOff : kText);
        palette.setColor(group, QPalette::Button, kButton);
        palette.setColor(group, QPalette::ButtonText, disabled ? kTextOff : kText);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Light, kLine.lighter(130));
        palette.setColor(group, QPalette::Midlight, kLine);
        palette.setColor(group, QPalette::Mid, kLine.darker(130));
        palette.setColor(group, QPalette::Dark, kTextOff);
        palette.setColor(group, QPalette::Shadow, Qt::black);
        palette.setColor(group, QPalette::Highlight, disabled ? kLine : kSelection);
        palette.setColor(group, QPalette::HighlightedText, disabled ? kTextDim : Qt::white);
        palette.setColor(group, QPalette::Link, kAccent.lighter(150));
    }
    return palette;
}

void applyDarkLook(QApplication& application)
{
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setPalette(darkPalette());
    application.setStyleSheet(QString::fromLatin1(kScrollBarRules));
    // The desktop's own file dialogs would come up in the desktop's theme, often a light one.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

} // namespace vexa
