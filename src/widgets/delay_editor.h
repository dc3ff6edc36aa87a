#pragma once

#include <QLineEdit>

namespace vexa {

/// The in-place editor of a delay row: digits only, at most 7 characters. Enter and Escape are
/// acted on when the key comes up.
class DelayEditor : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kMaxLength = 7;

    explicit DelayEditor(QWidget* parent);

Q_SIGNALS:
    /// Enter or Return came up: the typed delay is to be taken.
    void committed();
    /// Escape came up: the row keeps its delay.
    void cancelled();

protected:
    // QWidget:
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
};

} // namespace vexa
