#include "platform/images.h"

#include "system/log_categories.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QWidget>

#include <vector>

namespace vexa {

namespace {

// The image in a 32-bit form whose bytes are blue, green, red, alpha with straight alpha.
QImage as32Bit(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The pixels under a rectangle given in window coordinates.
QRect devicePixels(const QImage& image, const QRect& rect)
{
    const qreal ratio = image.devicePixelRatio();
    if (ratio == 1.0)
        return rect;
    return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toAlignedRect();
}

} // namespace

QImage loadPicture(const QString& path)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // A skin picture fills at most a window: a file that claims more pixels is damaged or a bomb,
    // and decoding it could take gigabytes.
    const QSize size = reader.size();
    if (size.isValid() && int64_t { size.width() } * size.height() > kMaxPicturePixels) {
        qCWarning(lcSkin).nospace() << "Picture " << path << " not loaded: " << size.width() << " x " << size.height()
                                    << " pixels is too large";
        return {};
    }
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)));
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcSkin).nospace() << "Picture " << path << " not loaded: " << reader.errorString();
        return {};
    }
    return image;
}

QString doubleResolutionPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype at = dot > slash ? dot : path.size();
    return path.left(at) + QStringLiteral("@2x") + path.mid(at);
}

QImage loadPicture(const QString& path, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1.0 || path.isEmpty())
        return loadPicture(path);
    const QString fine = doubleResolutionPath(path);
    if (!QFileInfo::exists(fine))
        return loadPicture(path);
    // Only the headers: a variant that does not match its plain picture would move every control.
    const QSize plainSize = QImageReader(path).size();
    const QSize fineSize = QImageReader(fine).size();
    if (!plainSize.isValid() || fineSize != plainSize * 2) {
        qCWarning(lcSkin).nospace() << "Picture " << fine << " not used: it is not twice the size of " << path;
        return loadPicture(path);
    }
    QImage image = loadPicture(fine);
    if (image.isNull())
        return loadPicture(path);
    image.setDevicePixelRatio(2.0);
    return image;
}

QSize logicalSize(const QImage& image)
{
    return image.deviceIndependentSize().toSize();
}

QSize loadPictureFile(const QString& path, QImage& target)
{
    target = loadPicture(path);
    return target.size();
}

void cutBitmap(QImage& target, const QImage& source, int left, int top, int right, int bottom)
{
    if (source.isNull())
        return;
    // An empty area is an empty picture (QImage::copy would take a null rectangle for the whole).
    if (right <= left || bottom <= top) {
        target = QImage();
        return;
    }
    target = source.copy(devicePixels(source, QRect(left, top, right - left, bottom - top)));
}

QImage cloneArea(const QImage& image, int x, int y, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    return image.copy(devicePixels(image, QRect(x, y, width, height)));
}

PixelView pixelView(const QImage& image)
{
    if (image.isNull() || image.depth() != 32)
        return {};
    return { image.constBits(), image.width(), image.height(), static_cast<int32_t>(image.bytesPerLine()) };
}

QRegion regionFromRuns(const RegionRuns& runs)
{
    QRegion result;
    std::vector<QRect> rects;
    for (const auto& batch : runs.batches) {
        if (batch.empty())
            continue;
        rects.clear();
        rects.reserve(batch.size());
        for (const RegionRect& r : batch)
            rects.emplace_back(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        // Runs are one-pixel rows, sorted and apart from each other: a valid banded region.
        QRegion part;
        part.setRects(rects.data(), static_cast<int>(rects.size()));
        result = result.isEmpty() ? part : result.united(part);
    }
    return result;
}

QRegion regionFromBitmap(const QImage& mask)
{
    const QImage pixels = as32Bit(mask);
    const auto runs = vexa::regionFromBitmap(pixelView(pixels));
    return runs ? regionFromRuns(*runs) : QRegion();
}

QRegion regionFromKeyImage(const QImage& keyImage)
{
    const QImage pixels = as32Bit(keyImage);
    return regionFromRuns(vexa::regionFromKeyImage(pixelView(pixels)));
}

QRegion regionExcludingColor(const QImage& image, uint32_t rgb)
{
    const QImage pixels = as32Bit(image);
    return regionFromRuns(regionExcludingColor(pixelView(pixels), rgb));
}

void setWindowShape(QWidget* window, const QRegion& region)
{
    if (!window)
        return;
    // An empty mask would mean "no shape" to the toolkit; a pixel outside the window shows nothing.
    window->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

} // namespace vexa
