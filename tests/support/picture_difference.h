#pragma once

// How far two pictures of a test lie apart, pixel by pixel.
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

} // namespace vexa::test
