#include "platform/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>

#include <algorithm>

namespace vexa {

QFont fontWithCellHeight(const QString& face, int cellHeight, int weight)
{
    static QHash<QString, QFont> cache;
    cellHeight = std::max(1, cellHeight);
    weight = std::clamp(weight <= 0 ? 400 : weight, 1, 1000);
    const QString key
        = face + QLatin1Char('/') + QString::number(cellHeight) + QLatin1Char('/') + QString::number(weight);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QFont font(face);
    font.setWeight(static_cast<QFont::Weight>(weight));
    int pixels = cellHeight;
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > cellHeight)
        font.setPixelSize(--pixels);
    cache.insert(key, font);
    return font;
}

namespace {

QString& skinFaceSetting()
{
    static QString face;
    return face;
}

} // namespace

void useSkinFace(const QString& face)
{
    skinFaceSetting() = face;
    if (face.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The toolkit's own dialogs (message boxes, file dialogs) in the same face, at their own size.
    QFont font = QApplication::font();
    font.setFamilies({ face });
    QApplication::setFont(font);
}

QString captionFace(const QString& ownFace)
{
    const QString& face = skinFaceSetting();
    return face.isEmpty() ? ownFace : face;
}

} // namespace vexa
