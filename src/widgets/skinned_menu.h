#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

namespace vexa {

class KeyButton;

/// One menu item: its caption (at most 259 characters) and the value reported when it is chosen.
struct SkinnedMenuItem {
    QString text;
    bool hasSubMenu = false;
    bool subMenuOpen = false;
    int value = 0;
};

/// The skinned popup menu: a borderless Qt::Popup showing its background picture, one skinned
/// button per item, cut out of the item pictures. A click on an item emits chosen; the owner
/// connects it queued and closes the menu (hide and deleteLater: the click is still being handled).
/// A click outside or Escape closes it without a choice, and the click does nothing else. Items never have sub-menus
/// here.
class SkinnedMenu : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxItems = 20;
    static constexpr int kMaxTextLength = 259;

    explicit SkinnedMenu(QWidget* owner);
    ~SkinnedMenu() override;

    /// The item pictures: normal, highlighted, highlighted, normal (the item buttons' normal,
    /// over, down and disabled images); the first is also the background.
    void setPictures(const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled);
    void setPictures(const QString& normal, const QString& over, const QString& down, const QString& disabled);
    /// Appends an item; false (nothing added) past 20 items. Longer texts are cut to 259 characters.
    bool addItem(const QString& text, int value);
    /// Global position of the menu's top-left corner (under its anchor); the window system may
    /// move a popup to keep it on the screen.
    void setPosition(QPoint topLeft) { m_position = topLeft; }
    /// Lays the items out and shows the menu.
    void createAndShow();

    const std::vector<SkinnedMenuItem>& items() const { return m_items; }
    KeyButton* itemButton(int index) const;

    /// The rectangle of item i of n on a W x H background: rows of H / n pixels, the button from
    /// i * h + 1 to (i + 1) * h - 1 (bottom exclusive), never below H.
    static QRect itemRect(int index, int count, int width, int height);

Q_SIGNALS:
    /// The item at `position` (0 the first) was clicked.
    void chosen(int position);

protected:
    // QWidget:
    void paintEvent(QPaintEvent*) override;

private:
    void choose(int position);

    std::array<QImage, 4> m_pictures;
    std::vector<SkinnedMenuItem> m_items;
    std::vector<KeyButton*> m_buttons;
    QPoint m_position;
};

} // namespace vexa
