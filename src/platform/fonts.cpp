#include "platform/fonts.h"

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

} // namespace vexa
