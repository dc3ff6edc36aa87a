#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QRegion>

namespace vexa {

class SkinnedPushButton;

/// The pictures and button places of one kind of warning, as its skin file gives them.
struct WarningSkin {
    QImage mask; // white is outside the dialog's shape
    QImage background;
    QImage main; // button state pictures
    QImage over;
    QImage down;
    QImage disabled;
    QRect button1; // (left, top)-(right, bottom) as skin rectangles are stored
    QRect button2;
};

/// The program's skinned message box: a modal dialog drawn from a skin picture, with one button
/// (kinds 1 and 2) or two (kinds 3 to 5). Button 1 ends it with Ok, button 2 with Cancel. It
/// comes up with button 1 focused; Tab moves the focus, Return or Space presses the focused
/// button, Escape cancels.
class WarningDialog : public QDialog {
public:
    /// The dialog's results (the values modal dialogs of this program end with).
    enum Answer { Ok = 1, Cancel = 2 };

    /// The skin file of a kind without ".ini": "skin_warn" (kinds 1, 2) or "skin_reset" (3 to 5).
    static QString skinFileOf(int kind);
    /// The [Screen] key of the background picture: "Main1" for kinds 2 and 4, "Main2" for 5, else "Main".
    static QString backgroundKeyOf(int kind);
    static int buttonCountOf(int kind);
    /// Reads the kind's skin file in `programFolder` + "skins/"; missing entries give empty
    /// pictures and rectangles, so the dialog is still made.
    static WarningSkin loadSkin(const QString& programFolder, int kind);

    WarningDialog(QWidget* parent, int kind, const WarningSkin& skin);

    /// Shows the dialog modally (through the dialog seam) and returns Ok or Cancel.
    int runModal();

    int kind() const { return m_kind; }
    SkinnedPushButton* button(int index) const { return index == 0 ? m_button1 : m_button2; }

    // QDialog:
    void reject() override;

protected:
    // QWidget:
    void keyPressEvent(QKeyEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    SkinnedPushButton* makeButton(const WarningSkin& skin, const QRect& rect);

    int m_kind;
    QImage m_background;
    QRegion m_shape;
    SkinnedPushButton* m_button1 = nullptr;
    SkinnedPushButton* m_button2 = nullptr;
};

} // namespace vexa
