#pragma once

// How far two pictures of a test lie apart, pixel by pixel, and how much of one shows a colour.
#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

namespace vexa::test {

/// The mean difference per colour channel between two pictures of the same size, over `area`.
inline double meanDifference(const QImage& a, const QImage& b, const QRect& area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * area.width() * area.height());
}

/// The share of the pixels of `image` that show exactly `color` (0 for a null image).
inline double share(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    }
    return static_cast<double>(count) / (image.width() * image.height());
}

} // namespace vexa::test
