#include "widgets/skinned_list.h"

#include "widgets/delay_editor.h"
#include "widgets/event_icons.h"
#include "widgets/macro_drag.h"
#include "core/skin/decimal_text.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace vexa {

namespace {

// Draws every row through the list's own rule.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(SkinnedList* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        m_list->drawRow(*painter, option.rect, index.row(), option.state & QStyle::State_Selected,
            (option.state & QStyle::State_HasFocus) && m_list->hasFocus());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return { 1, SkinnedList::kRowHeight };
    }

private:
    SkinnedList* m_list;
};

} // namespace

SkinnedList::SkinnedList(QWidget* parent)
    : QListWidget(parent)
    , m_rowFont(fontWithCellHeight(captionFace(QStringLiteral("Tahoma")), 14))
{
    const QPalette system = QApplication::palette();
    m_highlightTextColor = system.color(QPalette::HighlightedText);
    m_textColor = system.color(QPalette::WindowText);
    m_highlightColor = system.color(QPalette::Highlight);
    m_backgroundColor = system.color(QPalette::Base);
    setItemDelegate(new RowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus); // Tab reaches it, for the keys that move its choice
    applyPalette();
    // A list with nothing to scroll keeps its scroll bar but shows no handle on it (the bar is
    // disabled, and the application's look draws a disabled handle as nothing).
    QScrollBar* bar = verticalScrollBar();
    bar->setEnabled(false);
    connect(bar, &QScrollBar::rangeChanged, bar, [bar](int minimum, int maximum) { bar->setEnabled(maximum > minimum); });
    // The delay editor belongs to the row it was opened on: once rows are replaced, added, taken
    // or moved (another macro shown, an entry inserted), that row is gone or means another entry,
    // so the editor closes without a change.
    QAbstractItemModel* rows = model();
    m_rowWatch = {
        connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, &SkinnedList::closeDelayEditor),
        connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this, &SkinnedList::closeDelayEditor),
        connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, &SkinnedList::closeDelayEditor),
        connect(rows, &QAbstractItemModel::rowsAboutToBeMoved, this, &SkinnedList::closeDelayEditor),
    };
}

SkinnedList::~SkinnedList()
{
    // The rows are deleted after this part of the list, and clear themselves on the way out.
    for (const QMetaObject::Connection& watch : m_rowWatch)
        disconnect(watch);
    m_dropTarget.revoke();
}

int SkinnedList::addRow(const QString& text, int itemData)
{
    insertRowAt(count(), text, itemData);
    return count() - 1;
}

void SkinnedList::insertRowAt(int row, const QString& text, int itemData)
{
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, itemData);
    insertItem(row, item);
}

void SkinnedList::setRow(int row, const QString& text, int itemData)
{
    if (QListWidgetItem* it = item(row)) {
        it->setText(text);
        it->setData(Qt::UserRole, itemData);
    }
}

QString SkinnedList::rowText(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->text() : QString();
}

int SkinnedList::rowData(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

int SkinnedList::iconOfEvent(const MacroEvent& event)
{
    if (event.isDelay())
        return kBmpEventDelay;
    return (event.value & 1) ? kBmpEventDown : kBmpEventUp;
}

int SkinnedList::addEventRow(const MacroEvent& event)
{
    return addRow(QString::fromStdString(eventText(event)), iconOfEvent(event));
}

void SkinnedList::setSelectionStyle(bool selectionStyle)
{
    m_selectionStyle = selectionStyle;
    viewport()->update();
}

void SkinnedList::setNoTextIndent(bool noIndent)
{
    m_noTextIndent = noIndent;
    viewport()->update();
}

int SkinnedList::dragNumberOf(int row) const
{
    return m_dragNumber ? m_dragNumber(row) : m_valueBase + row;
}

void SkinnedList::setDropRange(int low, int high)
{
    m_dropLow = low;
    m_dropHigh = high;
    m_dropTarget.registerFor(this, nullptr); // the list takes no drops
}

void SkinnedList::setColors(
    const QColor& text, const QColor& highlightText, const QColor& highlight, const QColor& background)
{
    m_textColor = text;
    m_highlightTextColor = highlightText;
    m_highlightColor = highlight;
    m_backgroundColor = background;
    applyPalette();
}

void SkinnedList::setFontSwitch(bool on)
{
    m_fontSwitch = on;
    viewport()->update();
}

QFont SkinnedList::rowFont() const
{
    return m_fontSwitch ? m_secondFont : m_rowFont;
}

void SkinnedList::applyPalette()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Active, QPalette::Base, m_backgroundColor);
    palette.setColor(QPalette::Inactive, QPalette::Base, m_backgroundColor);
    // A disabled list (the macro list while recording) keeps its own dark background: only its
    // rows' text dims, so the panel does not turn into a light block.
    palette.setColor(QPalette::Disabled, QPalette::Base, m_backgroundColor);
    setPalette(palette);
    viewport()->update();
}

int SkinnedList::rowAt(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

int SkinnedList::nearestRow(QPoint point) const
{
    if (count() == 0)
        return -1;
    const int first = verticalScrollBar()->value();
    const int offset = point.y() < 0 ? 0 : point.y() / kRowHeight;
    return std::clamp(first + offset, 0, count() - 1);
}

void SkinnedList::drawRow(QPainter& painter, const QRect& rect, int row, bool selected, bool focused) const
{
    if (row < 0)
        return;
    const bool highlighted = m_selectionStyle ? selected : row == m_hotRow;
    painter.fillRect(rect, highlighted ? m_highlightColor : m_backgroundColor);
    QColor textColor = m_textColor;
    if (focused && selected)
        textColor = m_highlightTextColor;
    if (!isEnabled())
        textColor = QApplication::palette().color(QPalette::Dark);
    painter.setPen(textColor);
    painter.setFont(rowFont());
    const int data = rowData(row);
    int textLeft = rect.left() + (m_noTextIndent ? 0 : 8);
    if (data != 0) {
        if (data != 1) {
            const QImage& icon = eventIcon(data);
            if (!icon.isNull())
                painter.drawImage(QRect(rect.left() + 5, rect.top(), kIconSize, kIconSize), icon);
        }
        textLeft = rect.left() + 12 + (m_noTextIndent ? 0 : 16);
    }
    painter.drawText(QRect(textLeft, rect.top(), std::max(0, rect.right() - textLeft + 1), rect.height()),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, rowText(row));
}

void SkinnedList::repaintRow(int row)
{
    if (QListWidgetItem* it = item(row))
        viewport()->update(visualItemRect(it));
}

int SkinnedList::rowAfterKey(int key) const
{
    const int last = count() - 1;
    if (last < 0)
        return -1;
    const QListWidgetItem* current = currentItem();
    const int from = current && current->isSelected() ? row(current) : -1;
    // A page is the rows the list shows, less one that stays in sight.
    const int page = std::max(1, viewport()->height() / kRowHeight - 1);
    switch (key) {
    case Qt::Key_Up:
        return std::max(0, from - 1);
    case Qt::Key_Down:
        return std::min(last, from + 1);
    case Qt::Key_PageUp:
        return std::max(0, from - page);
    case Qt::Key_PageDown:
        return from < 0 ? 0 : std::min(last, from + page);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    default:
        return -1;
    }
}

void SkinnedList::keyPressEvent(QKeyEvent* event)
{
    if (m_editor) {
        QListWidget::keyPressEvent(event);
        return;
    }
    // Typing never moves the choice (no search by letters); the arrow, page, Home and End keys
    // move it as a click does, except while the list is locked for the recorder.
    event->accept();
    if (m_locked)
        return;
    const int row = rowAfterKey(event->key());
    const QListWidgetItem* current = currentItem();
    if (row < 0 || (current && current->isSelected() && row == currentRow()))
        return;
    chooseRow(row);
}

void SkinnedList::keyReleaseEvent(QKeyEvent* event)
{
    if (m_editor)
        QListWidget::keyReleaseEvent(event);
    else
        event->accept();
}

void SkinnedList::mouseMoveEvent(QMouseEvent* event)
{
    m_tracking = true;
    if (m_editor)
        return;
    const int row = rowAt(event->position().toPoint());
    if (row == m_hotRow)
        return;
    const int old = m_hotRow;
    m_hotRow = row;
    repaintRow(old);
    repaintRow(row);
}

void SkinnedList::leaveEvent(QEvent* event)
{
    QListWidget::leaveEvent(event);
    m_tracking = false;
    const int old = m_hotRow;
    m_hotRow = -1;
    repaintRow(old);
}

void SkinnedList::mousePressEvent(QMouseEvent* event)
{
    if (m_locked || event->button() != Qt::LeftButton)
        return; // right presses act on the release, middle presses do nothing
    setFocus(Qt::MouseFocusReason);
    const int row = nearestRow(event->position().toPoint());
    chooseRow(row);
    if (!m_dragEnabled || row < 0) {
        Q_EMIT dragEnded(false);
        return;
    }
    MacroDrag source;
    if (!m_dragImagePath.isEmpty())
        source.setDragImage(m_dragImagePath);
    QPointer<SkinnedList> self(this);
    const bool started = source.doDragDrop(
        this, dragNumberOf(row), event->globalPosition().toPoint(), [self](Qt::DropAction action, QPoint) {
            if (self)
                self->finishDrag(action);
        });
    if (!started)
        Q_EMIT dragEnded(false);
}

void SkinnedList::chooseRow(int row)
{
    Q_EMIT rowClicked(row);
    if (row < 0)
        return;
    setCurrentRow(row);
    Q_EMIT rowChosen(row);
}

void SkinnedList::finishDrag(Qt::DropAction action)
{
    Q_EMIT dragEnded(action != Qt::IgnoreAction);
}

void SkinnedList::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_locked || event->button() != Qt::RightButton || !m_rightClickReport)
        return;
    const int row = nearestRow(event->position().toPoint());
    if (row >= 0)
        setCurrentRow(row);
    Q_EMIT rowRightClicked(row);
}

void SkinnedList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_locked || event->button() != Qt::LeftButton)
        return;
    const int row = nearestRow(event->position().toPoint());
    if (row < 0)
        return;
    setCurrentRow(row);
    Q_EMIT rowDoubleClicked(row);
}

void SkinnedList::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        viewport()->update();
}

void SkinnedList::openDelayEditor()
{
    const int row = currentRow();
    if (m_editor || row < 0 || !item(row)->isSelected())
        return;
    m_editedRow = row;
    const QRect rect = visualItemRect(item(row));
    repaintRow(row);
    auto* editor = new DelayEditor(viewport());
    editor->setGeometry(rect);
    editor->setFont(rowFont());
    editor->setText(rowText(row));
    editor->selectAll();
    connect(editor, &DelayEditor::committed, this, &SkinnedList::commitDelay);
    connect(editor, &DelayEditor::cancelled, this, &SkinnedList::cancelDelay);
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    m_editor = editor;
}

void SkinnedList::commitDelay()
{
    if (m_editedRow >= 0 && m_editedRow < count() && m_editor) {
        const QString text = m_editor->text().left(200);
        const int value
            = parseLeadingDecimal(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
        const int row = m_editedRow;
        setRow(row, QStringLiteral("%1 MS").arg(value), kBmpEventDelay);
        setCurrentRow(row);
        Q_EMIT delayEdited(value, row);
    }
    closeDelayEditor();
}

void SkinnedList::cancelDelay()
{
    if (m_editedRow >= 0 && m_editedRow < count())
        setCurrentRow(m_editedRow);
    closeDelayEditor();
}

void SkinnedList::closeDelayEditor()
{
    if (m_editedRow < 0 && !m_editor)
        return;
    m_editedRow = -1;
    if (m_editor) {
        // The editor may be in its own key handler now: it goes once that has returned.
        m_editor->hide();
        m_editor->deleteLater();
    }
    m_editor = nullptr;
    viewport()->update();
}

} // namespace vexa
