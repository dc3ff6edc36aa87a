#include "widgets/warning_dialog.h"

#include "widgets/skinned_push_button.h"
#include "platform/dialog_seams.h"
#include "platform/images.h"
#include "core/skin/skin_files.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

namespace vexa {

QString WarningDialog::skinFileOf(int kind)
{
    return kind >= 3 && kind <= 5 ? QStringLiteral("skin_reset") : QStringLiteral("skin_warn");
}

QString WarningDialog::backgroundKeyOf(int kind)
{
    if (kind == 2 || kind == 4)
        return QStringLiteral("Main1");
    if (kind == 5)
        return QStringLiteral("Main2");
    return QStringLiteral("Main");
}

int WarningDialog::buttonCountOf(int kind)
{
    return kind >= 3 && kind <= 5 ? 2 : 1;
}

WarningSkin WarningDialog::loadSkin(const QString& programFolder, int kind)
{
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString skinFolder = folder + QStringLiteral("skins/");
    const std::string file = (skinFolder + skinFileOf(kind) + QStringLiteral(".ini")).toStdString();
    // The dialog's pictures for the finest screen; its shape from the plain mask.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const auto picture = [&](const QString& key) {
        const std::string name = readSkinValue(file, "Screen", key.toStdString());
        if (name.empty())
            return QImage();
        const QString path = skinFolder + QString::fromStdString(skinPicturePath(name));
        return key == QLatin1String("Mask") ? loadPicture(path) : loadPicture(path, ratio);
    };
    const auto rect = [&](const char* key) {
        const SkinEntry entry = parseSkinEntry(readSkinValue(file, "BUTTONPOS", key));
        return QRect(QPoint(entry.left, entry.top), QPoint(entry.right - 1, entry.bottom - 1));
    };
    WarningSkin skin;
    skin.mask = picture(QStringLiteral("Mask"));
    skin.main = picture(QStringLiteral("Main"));
    skin.down = picture(QStringLiteral("Down"));
    skin.over = picture(QStringLiteral("Over"));
    skin.disabled = picture(QStringLiteral("Disable"));
    skin.background = backgroundKeyOf(kind) == QLatin1String("Main") ? skin.main : picture(backgroundKeyOf(kind));
    skin.button1 = rect("1");
    if (buttonCountOf(kind) == 2)
        skin.button2 = rect("2");
    return skin;
}

WarningDialog::WarningDialog(QWidget* parent, int kind, const WarningSkin& skin)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_kind(kind)
    , m_background(skin.background)
{
    setModal(true);
    resize(logicalSize(m_background));
    m_button1 = makeButton(skin, skin.button1);
    connect(m_button1, &SkinnedButton::activated, this, [this] { done(Ok); });
    if (buttonCountOf(kind) == 2) {
        m_button2 = makeButton(skin, skin.button2);
        connect(m_button2, &SkinnedButton::activated, this, [this] { done(Cancel); });
    }
    // The dialog answers the keyboard alone: it comes up with the confirming button focused.
    m_button1->setFocus(Qt::OtherFocusReason);
    if (!skin.mask.isNull()) {
        m_shape = regionFromBitmap(skin.mask);
        setWindowShape(this, m_shape);
    }
}

SkinnedPushButton* WarningDialog::makeButton(const WarningSkin& skin, const QRect& rect)
{
    auto* button = new SkinnedPushButton(this);
    // Tab and the arrow keys move between the buttons; Space presses the focused one.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setGeometry(rect);
    button->setStateImages(skin.main, skin.over, skin.down, skin.disabled, rect);
    button->show();
    return button;
}

int WarningDialog::runModal()
{
    return runModalDialog(*this);
}

void WarningDialog::reject()
{
    done(Cancel);
}

void WarningDialog::keyPressEvent(QKeyEvent* event)
{
    // Return presses the focused button, as Space does; with no button focused, it confirms.
    // (Escape cancels through reject().)
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_button2 && focusWidget() == m_button2)
        m_button2->click();
    else
        m_button1->click();
}

void WarningDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
}

} // namespace vexa
