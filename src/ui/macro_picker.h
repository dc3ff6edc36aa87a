#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <vector>

namespace vexa {

class SkinnedList;

/// The drop-down under the macro name button: a borderless Qt::Popup over a skin picture holding a
/// list of every macro name (at most 6 rows shown, more scroll). Choosing a row emits
/// macroChosen; the owner connects it queued and then closes the picker. A click outside or Escape
/// closes it without a choice, and the click does nothing else.
class MacroPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxRows = 6;
    /// The background picture's file in the skin folder.
    static QString backgroundFile() { return QStringLiteral("button_menu_n.jpg"); }

    /// Creates and shows the menu with its top-left corner at `topLeft` (global coordinates).
    MacroPicker(QWidget* owner, QPoint topLeft, const std::vector<QString>& names, const QImage& background);

    SkinnedList* list() const { return m_list; }
    int rows() const { return m_rows; }

Q_SIGNALS:
    /// The row chosen (a click or a double click), or -1 for none.
    void macroChosen(int row);

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;

private:
    void choose();

    QImage m_background;
    int m_rows;
    SkinnedList* m_list;
};

} // namespace vexa
