#include "widgets/delay_editor.h"

#include <QKeyEvent>

namespace vexa {

DelayEditor::DelayEditor(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(true);
    setMaxLength(kMaxLength);
}

void DelayEditor::keyPressEvent(QKeyEvent* event)
{
    // Typing takes digits only; editing and moving keys pass.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        for (QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DelayEditor::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    // A receiver may close the editor; it is destroyed later, after this event.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Q_EMIT committed();
    else if (key == Qt::Key_Escape)
        Q_EMIT cancelled();
    QLineEdit::keyReleaseEvent(event);
}

} // namespace vexa
