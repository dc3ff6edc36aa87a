#pragma once

#include <QLineEdit>

#include <functional>

namespace vexa {

/// The in-place editor of a delay row: digits only, at most 7 characters. Enter and Escape are
/// acted on when the key comes up.
class DelayEditor : public QLineEdit {
public:
    static constexpr int kMaxLength = 7;

    explicit DelayEditor(QWidget* parent);

    std::function<void()> onEnter;
    std::function<void()> onEscape;

protected:
    // QWidget:
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
};

} // namespace vexa
