#pragma once

#include "widgets/delay_editor.h"
#include "core/macros/event_list.h"
#include "core/macros/macro_model.h"
#include "widgets/macro_drop_target.h"

#include <QColor>
#include <QFont>
#include <QListWidget>
#include <QPointer>

#include <array>
#include <functional>

namespace vexa {

/// The owner-drawn list of macro names and macro entries. Rows are 14 pixels high with an
/// optional 12 x 12 icon (the row's item data: 0 none, BMP_EVENT_*). It reports clicks
/// (rowClicked on every left press, rowRightClicked on a right release when reporting is on, with
/// the row nearest the pointer); the arrow, page, Home and End keys choose a row as a click does
/// (rowClicked with the new row), other keys do nothing. It can be locked against the mouse and
/// those keys, can start a drag of a row's number, and edits delay rows in place (delayEdited).
/// Its reports describe what already happened: a window connects them queued.
class SkinnedList : public QListWidget {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 14;
    static constexpr int kIconSize = 12;

    explicit SkinnedList(QWidget* parent);
    ~SkinnedList() override;

    // Rows.
    int addRow(const QString& text, int itemData = 0);
    void insertRowAt(int row, const QString& text, int itemData = 0);
    void setRow(int row, const QString& text, int itemData);
    QString rowText(int row) const;
    int rowData(int row) const;
    /// Appends the row of a macro entry: its text and the icon of its kind (a press is an entry
    /// whose value has bit 0 set).
    int addEventRow(const MacroEvent& event);
    static int iconOfEvent(const MacroEvent& event);

    // Settings.
    void setLocked(bool locked) { m_locked = locked; }
    bool isLocked() const { return m_locked; }
    void setSelectionStyle(bool selectionStyle);
    void setRightClickReport(bool report) { m_rightClickReport = report; }
    void setNoTextIndent(bool noIndent);
    void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    void setValueBase(int base) { m_valueBase = base; }
    /// The number a drag of `row` carries; by default value base + row. A filtered list maps
    /// its rows to the positions of their macros.
    void setDragNumber(std::function<int(int row)> number) { m_dragNumber = std::move(number); }
    int dragNumberOf(int row) const;
    void setDragImagePath(const QString& path) { m_dragImagePath = path; }
    /// Stores the accepted range and registers the list's drop target (which takes no drops).
    void setDropRange(int low, int high);
    void setColors(const QColor& text, const QColor& highlightText, const QColor& highlight, const QColor& background);
    void setSecondFont(const QFont& font) { m_secondFont = font; }
    void setFontSwitch(bool on);
    QFont rowFont() const;
    int hotRow() const { return m_hotRow; }
    int editedRow() const { return m_editedRow; }
    DelayEditor* delayEditor() const { return m_editor; }

    /// The row nearest a point in the list's coordinates: rows above or below the list give the
    /// first or last visible row; -1 for an empty list.
    int nearestRow(QPoint point) const;
    /// The row under a point; -1 outside every row.
    int rowAt(QPoint point) const;

    /// Opens the delay editor over the selected row; nothing when one is open or none is selected.
    void openDelayEditor();

    /// Draws one row as the list does.
    void drawRow(QPainter& painter, const QRect& rect, int row, bool selected, bool focused) const;

Q_SIGNALS:
    /// A left press on the list, `row` being the row nearest the pointer (-1 for an empty list),
    /// or a key that moved the choice to `row`.
    void rowClicked(int row);
    /// A click or a navigation key made `row` the current row (every left press on a row).
    void rowChosen(int row);
    /// A left double click made `row` the current row.
    void rowDoubleClicked(int row);
    /// A right release on the list while reporting is on.
    void rowRightClicked(int row);
    /// The delay editor committed `value` milliseconds on `row`.
    void delayEdited(int value, int row);
    /// A left press has ended its drag, or started none; `dropTaken` when a target took the drop.
    void dragEnded(bool dropTaken);

protected:
    // QWidget:
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;

private:
    /// The row a navigation key moves the choice to; -1 for other keys or an empty list.
    int rowAfterKey(int key) const;
    /// Reports `row` as chosen and selects it, as a left press on it does.
    void chooseRow(int row);
    void commitDelay();
    void cancelDelay();
    void closeDelayEditor();
    void repaintRow(int row);
    void applyPalette();
    void finishDrag(Qt::DropAction action);

    QString m_dragImagePath;
    QFont m_rowFont;
    QFont m_secondFont;
    MacroDropTarget m_dropTarget;
    bool m_fontSwitch = false;
    bool m_locked = false;
    bool m_selectionStyle = false;
    int m_hotRow = -1;
    int m_editedRow = -1;
    QPointer<DelayEditor> m_editor;
    std::array<QMetaObject::Connection, 4> m_rowWatch; // row changes that close the editor
    bool m_rightClickReport = false;
    bool m_noTextIndent = false;
    int m_dropLow = 0;
    int m_dropHigh = 0;
    int m_valueBase = 0;
    bool m_dragEnabled = false;
    bool m_tracking = false;
    std::function<int(int)> m_dragNumber;
    QColor m_highlightTextColor;
    QColor m_textColor;
    QColor m_highlightColor;
    QColor m_backgroundColor { Qt::black };
};

} // namespace vexa
