#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <vector>

namespace vexa {

class SkinnedList;

/// The drop-down under the macro name button: a borderless popup over a skin picture holding a
/// list of every macro name (at most 6 rows shown, more scroll). Choosing a row posts
/// WM_MACRO_CHOSEN (the row, or -1 for none; 0) to the owner, which then closes the menu.
class MacroPicker : public QWidget {
public:
    static constexpr int kMaxRows = 6;
    /// The background picture's file in the skin folder.
    static QString backgroundFile() { return QStringLiteral("button_menu_n.jpg"); }

    /// Creates and shows the menu with its top-left corner at `topLeft` (screen coordinates).
    MacroPicker(QWidget* owner, QPoint topLeft, const std::vector<QString>& names, const QImage& background);

    SkinnedList* list() const { return m_list; }
    int rows() const { return m_rows; }

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;

private:
    void choose();

    QWidget* m_owner;
    QImage m_background;
    int m_rows;
    SkinnedList* m_list;
};

} // namespace vexa
