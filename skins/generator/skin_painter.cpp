#include "skin_painter.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vexa::skin {

namespace {

// The palette: graphite surfaces, one red accent.
const QColor kWindowTop(0x17, 0x18, 0x1d);
const QColor kWindowBottom(0x0d, 0x0e, 0x11);
const QColor kHeader(0x14, 0x15, 0x1a);
const QColor kLine(0x26, 0x28, 0x2f);
const QColor kPanel(0x17, 0x19, 0x1e);
const QColor kPanelBorder(0x27, 0x2a, 0x31);
const QColor kText(0xdc, 0xdf, 0xe5);
const QColor kTextDim(0x8b, 0x90, 0x9c);
const QColor kTextOff(0x4b, 0x4f, 0x59);
const QColor kAccent(0xe8, 0x1f, 0x30);
const QColor kAccentHot(0xff, 0x3b, 0x4b);
const QColor kAccentDeep(0xa8, 0x10, 0x1e);
const QColor kField(0x0b, 0x0c, 0x0f);
const QColor kFieldBorder(0x33, 0x36, 0x40);
const QColor kPlate(0x0c, 0x0d, 0x10);
const QColor kRegionKey(0xff, 0x00, 0xff); // the colour left out of the region buttons

QString g_family = QStringLiteral("Noto Sans");

QFont font(double pixels, int weight = QFont::Normal, double spacing = 0)
{
    QFont f(g_family);
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

QRectF toF(const Rect& r)
{
    return QRectF(r.x, r.y, r.w, r.h);
}

void roundRect(QPainter& p, const QRectF& r, double radius, const QBrush& fill, const QColor& border, double width = 1)
{
    p.setBrush(fill);
    if (border.isValid() && border.alpha() > 0)
        p.setPen(QPen(border, width));
    else
        p.setPen(Qt::NoPen);
    const double inset = border.isValid() ? width / 2 : 0;
    p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);
}

QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

void text(QPainter& p, const QRectF& r, const QString& s, const QFont& f, const QColor& c, int flags = Qt::AlignCenter)
{
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, flags, s);
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

void drawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& c)
{
    const QPointF m = box.center();
    p.save();
    p.setBrush(Qt::NoBrush);
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (icon) {
    case Icon::Globe: {
        const double r = 7.5;
        p.drawEllipse(m, r, r);
        p.drawEllipse(m, r * 0.42, r);
        p.drawLine(QPointF(m.x() - r, m.y()), QPointF(m.x() + r, m.y()));
        break;
    }
    case Icon::Minimise:
        p.drawLine(QPointF(m.x() - 6, m.y() + 0.5), QPointF(m.x() + 6, m.y() + 0.5));
        break;
    case Icon::Close:
        p.drawLine(QPointF(m.x() - 5.5, m.y() - 5.5), QPointF(m.x() + 5.5, m.y() + 5.5));
        p.drawLine(QPointF(m.x() + 5.5, m.y() - 5.5), QPointF(m.x() - 5.5, m.y() + 5.5));
        break;
    case Icon::Import:
    case Icon::Export: {
        pen.setWidthF(1.6);
        p.setPen(pen);
        QPainterPath tray;
        tray.moveTo(m.x() - 6, m.y() + 2);
        tray.lineTo(m.x() - 6, m.y() + 6);
        tray.lineTo(m.x() + 6, m.y() + 6);
        tray.lineTo(m.x() + 6, m.y() + 2);
        p.drawPath(tray);
        p.drawLine(QPointF(m.x(), m.y() - 6), QPointF(m.x(), m.y() + 2.5));
        const double tip = icon == Icon::Import ? m.y() + 2.5 : m.y() - 6;
        const double dir = icon == Icon::Import ? -1 : 1;
        p.drawLine(QPointF(m.x(), tip), QPointF(m.x() - 3.5, tip + dir * 3.5));
        p.drawLine(QPointF(m.x(), tip), QPointF(m.x() + 3.5, tip + dir * 3.5));
        break;
    }
    case Icon::Search:
        p.drawEllipse(QPointF(m.x() - 1.5, m.y() - 1.5), 5, 5);
        p.drawLine(QPointF(m.x() + 2.2, m.y() + 2.2), QPointF(m.x() + 6, m.y() + 6));
        break;
    case Icon::Plus:
        p.drawLine(QPointF(m.x() - 5, m.y()), QPointF(m.x() + 5, m.y()));
        p.drawLine(QPointF(m.x(), m.y() - 5), QPointF(m.x(), m.y() + 5));
        break;
    case Icon::Minus:
        p.drawLine(QPointF(m.x() - 5, m.y()), QPointF(m.x() + 5, m.y()));
        break;
    case Icon::Chevron:
        pen.setWidthF(1.6);
        p.setPen(pen);
        p.drawLine(QPointF(m.x() - 4, m.y() - 2), QPointF(m.x(), m.y() + 2));
        p.drawLine(QPointF(m.x() + 4, m.y() - 2), QPointF(m.x(), m.y() + 2));
        break;
    case Icon::None:
        break;
    }
    p.restore();
}

// The colours of a push button in each state: fill top, fill bottom, border, caption.
struct ButtonLook {
    QColor top, bottom, border, caption;
};

ButtonLook buttonLook(State s, bool accent)
{
    if (accent) {
        switch (s) {
        case State::Normal:
            return { kAccent, kAccentDeep, QColor(0xff, 0x55, 0x62), Qt::white };
        case State::Over:
            return { kAccentHot, kAccent, QColor(0xff, 0x8a, 0x94), Qt::white };
        case State::Down:
            return { kAccentDeep, QColor(0x86, 0x0b, 0x16), kAccent, QColor(0xff, 0xd6, 0xda) };
        case State::Disabled:
            return { QColor(0x3a, 0x1c, 0x20), QColor(0x30, 0x18, 0x1b), QColor(0x45, 0x25, 0x29),
                QColor(0x7c, 0x5c, 0x60) };
        }
    }
    switch (s) {
    case State::Normal:
        return { QColor(0x2c, 0x2f, 0x37), QColor(0x22, 0x25, 0x2b), QColor(0x3a, 0x3e, 0x48), kText };
    case State::Over:
        return { QColor(0x39, 0x3d, 0x47), QColor(0x2d, 0x30, 0x38), withAlpha(kAccentHot, 200), Qt::white };
    case State::Down:
        return { kAccent, kAccentDeep, kAccentHot, Qt::white };
    case State::Disabled:
        return { QColor(0x1d, 0x1f, 0x24), QColor(0x1a, 0x1c, 0x20), QColor(0x26, 0x29, 0x2f), kTextOff };
    }
    return {};
}

void pushButton(QPainter& p, const QRectF& r, State s, bool accent, double radius = 6)
{
    const ButtonLook look = buttonLook(s, accent);
    if (s == State::Over) {
        // A soft glow around the hovered button.
        for (int i = 3; i >= 1; --i)
            roundRect(
                p, r.adjusted(-i + 1, -i + 1, i - 1, i - 1), radius + i, Qt::NoBrush, withAlpha(kAccent, 18 * (4 - i)));
    }
    roundRect(p, r, radius, vertical(r, look.top, look.bottom), look.border);
    if (s != State::Disabled) {
        // A one-pixel highlight along the top edge.
        p.setPen(QPen(withAlpha(Qt::white, s == State::Down ? 40 : 22), 1));
        p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
    }
}

void sunkenField(QPainter& p, const QRectF& r, bool dim)
{
    roundRect(p, r.adjusted(-2, -2, 2, 2), 5, kField, dim ? QColor(0x22, 0x24, 0x2a) : kFieldBorder);
}

void panel(QPainter& p, const Panel& pn)
{
    const QRectF r = toF(pn.rect);
    roundRect(p, r, 10, vertical(r, kPanel, QColor(0x13, 0x14, 0x18)), kPanelBorder);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(r.left() + 16, r.top() + 13, 3, 11), 1.5, 1.5);
    text(p, QRectF(r.left() + 25, r.top() + 9, r.width() - 40, 18), pn.title, font(10.5, QFont::Bold, 1.6), kTextDim,
        Qt::AlignLeft | Qt::AlignVCenter);
}

// ----- the keyboard -------------------------------------------------------------------------

QRectF capTop(const QRectF& cell)
{
    return cell.adjusted(2.5, 1.5, -2.5, -5);
}

bool isArrow(const std::string& legend)
{
    return legend.size() == 3 && legend.rfind("\xE2\x96", 0) == 0;
}

QPainterPath arrowPath(const std::string& legend, const QPointF& m)
{
    const double s = 4.5;
    QPolygonF tri;
    if (legend == "\u25B2")
        tri << QPointF(m.x(), m.y() - s) << QPointF(m.x() + s, m.y() + s * 0.6) << QPointF(m.x() - s, m.y() + s * 0.6);
    else if (legend == "\u25BC")
        tri << QPointF(m.x(), m.y() + s) << QPointF(m.x() + s, m.y() - s * 0.6) << QPointF(m.x() - s, m.y() - s * 0.6);
    else if (legend == "\u25C0")
        tri << QPointF(m.x() - s, m.y()) << QPointF(m.x() + s * 0.6, m.y() - s) << QPointF(m.x() + s * 0.6, m.y() + s);
    else
        tri << QPointF(m.x() + s, m.y()) << QPointF(m.x() - s * 0.6, m.y() - s) << QPointF(m.x() - s * 0.6, m.y() + s);
    QPainterPath path;
    path.addPolygon(tri);
    path.closeSubpath();
    return path;
}

QPainterPath textPath(const QString& s, const QFont& f, const QPointF& centre)
{
    QPainterPath path;
    path.addText(0, 0, f, s);
    const QRectF b = path.boundingRect();
    // Centre on the ink's width and on the cap height so short and tall legends sit alike.
    const QFontMetricsF fm(f);
    const double capHeight = fm.capHeight();
    path.translate(centre.x() - b.center().x(), centre.y() + capHeight / 2);
    return path;
}

// The legends of a key as filled paths in window coordinates: the main legend and the small
// shifted one above it.
struct Legend {
    QPainterPath main;
    QPainterPath shifted;
    bool isEmpty() const { return main.isEmpty() && shifted.isEmpty(); }
    QPainterPath both() const { return main.united(shifted); }
};

Legend legendOf(const KeyCap& key, const QRectF& top)
{
    Legend legend;
    if (isArrow(key.legend)) {
        legend.main = arrowPath(key.legend, top.center());
        return legend;
    }
    const QString main = QString::fromStdString(key.legend);
    const QString shifted = QString::fromStdString(key.shifted);
    if (main.isEmpty())
        return legend;
    if (!shifted.isEmpty()) {
        const bool smallMain = main.size() > 1 && !main.at(0).isDigit();
        legend.shifted = textPath(shifted, font(8, QFont::DemiBold), QPointF(top.center().x(), top.top() + 6));
        legend.main
            = textPath(main, font(smallMain ? 8.5 : 10, QFont::DemiBold), QPointF(top.center().x(), top.top() + 16));
        return legend;
    }
    if (main.size() > 2)
        legend.main = textPath(main, font(8.5, QFont::Bold, 0.2), top.center() + QPointF(0, -0.5));
    else
        legend.main = textPath(main, font(11.5, QFont::DemiBold), top.center() + QPointF(0, -0.5));
    return legend;
}

enum class LegendStyle { Plain, Halo };

void drawKeyCap(QPainter& p, const KeyCap& key, const QPointF& offset, LegendStyle style)
{
    const QRectF cell = toF(key.cell).translated(offset);
    // The skirt, darker at the bottom so the top reads as raised.
    roundRect(p, cell.adjusted(0.5, 0.5, -0.5, -0.5), 4.5,
        vertical(cell, QColor(0x1f, 0x21, 0x27), QColor(0x09, 0x0a, 0x0c)), QColor(0x06, 0x06, 0x08));
    const QRectF top = capTop(cell);
    roundRect(p, top, 3.5, vertical(top, QColor(0x34, 0x37, 0x40), QColor(0x27, 0x2a, 0x31)), QColor(0x3d, 0x41, 0x4b));
    p.setPen(QPen(withAlpha(Qt::white, 26), 1));
    p.drawLine(QPointF(top.left() + 3, top.top() + 1.5), QPointF(top.right() - 3, top.top() + 1.5));
    const Legend legend = legendOf(key, top);
    if (legend.isEmpty())
        return;
    if (style == LegendStyle::Halo) {
        p.setPen(QPen(QColor(0x08, 0x08, 0x0a), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(legend.main);
        p.drawPath(legend.shifted);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xec, 0xee, 0xf2));
    p.drawPath(legend.main);
    p.setBrush(style == LegendStyle::Halo ? QColor(0xd0, 0xd3, 0xda) : QColor(0x9a, 0xa0, 0xac));
    p.drawPath(legend.shifted);
}

void drawPlate(QPainter& p, bool glow)
{
    const QRectF plate = toF(kKeyboardArea).adjusted(-12, -10, 12, 12);
    // A drop shadow under the plate.
    for (int i = 6; i >= 1; --i)
        roundRect(p, plate.adjusted(-i, -i + 3, i, i + 3), 12 + i, withAlpha(Qt::black, 14), QColor());
    roundRect(
        p, plate, 12, vertical(plate, QColor(0x22, 0x24, 0x2a), QColor(0x15, 0x16, 0x1a)), QColor(0x30, 0x33, 0x3b));
    const QRectF well = toF(kKeyboardArea).adjusted(-3, -3, 3, 3);
    roundRect(p, well, 6, kPlate, QColor(0x05, 0x05, 0x06));
    if (glow) {
        // The underglow of the lighting page: a spectrum that shows between the caps.
        QLinearGradient g(well.topLeft(), well.topRight());
        const QColor stops[] = { QColor(255, 40, 60), QColor(255, 160, 0), QColor(60, 220, 90), QColor(0, 190, 255),
            QColor(90, 80, 255), QColor(230, 50, 220) };
        for (int i = 0; i < 6; ++i)
            g.setColorAt(i / 5.0, withAlpha(stops[i], 120));
        roundRect(p, well.adjusted(1, 1, -1, -1), 5, g, QColor());
        QLinearGradient fade(well.topLeft(), well.bottomLeft());
        fade.setColorAt(0, withAlpha(kPlate, 150));
        fade.setColorAt(1, withAlpha(kPlate, 40));
        roundRect(p, well.adjusted(1, 1, -1, -1), 5, fade, QColor());
    }
    // Small screws in the plate's corners.
    for (QPointF c : { plate.topLeft() + QPointF(6, 5), plate.topRight() + QPointF(-6, 5),
             plate.bottomLeft() + QPointF(6, -6), plate.bottomRight() + QPointF(-6, -6) }) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0c, 0x0d, 0x10));
        p.drawEllipse(c, 2, 2);
    }
}

void drawKeyboard(QPainter& p, const QPointF& offset, LegendStyle style)
{
    // The lock lamps above the number pad, and the maker's mark.
    const char* lamps[] = { "NUM", "CAPS", "SCROLL" };
    for (int i = 0; i < 3; ++i) {
        const QPointF c = QPointF(730 + i * 34, 156) + offset;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3a, 0x3d, 0x46));
        p.drawEllipse(c, 2.2, 2.2);
        text(p, QRectF(c.x() - 17, c.y() + 4, 34, 10), lamps[i], font(6.5, QFont::Bold, 0.8), QColor(0x6a, 0x6f, 0x7a));
    }

    for (const KeyCap& key : keyCaps())
        drawKeyCap(p, key, offset, style);
}

// ----- the window chrome --------------------------------------------------------------------

void drawChrome(QPainter& p, const QString& hint)
{
    const QRectF all(0, 0, kWindowWidth, kWindowHeight);
    p.fillRect(all, vertical(all, kWindowTop, kWindowBottom));
    // A faint red bloom in the top left corner.
    QRadialGradient bloom(QPointF(140, 0), 420);
    bloom.setColorAt(0, withAlpha(kAccent, 34));
    bloom.setColorAt(1, withAlpha(kAccent, 0));
    p.fillRect(all, bloom);
    const QRectF header(0, 0, kWindowWidth, kTitleHeight);
    p.fillRect(header, vertical(header, withAlpha(kHeader, 235), withAlpha(QColor(0x10, 0x11, 0x15), 235)));
    p.fillRect(QRectF(0, kTitleHeight - 1, kWindowWidth, 1), kLine);
    // The accent line along the top edge.
    QLinearGradient accent(0, 0, kWindowWidth, 0);
    accent.setColorAt(0, withAlpha(kAccent, 0));
    accent.setColorAt(0.25, kAccent);
    accent.setColorAt(0.6, withAlpha(kAccent, 90));
    accent.setColorAt(1, withAlpha(kAccent, 0));
    p.fillRect(QRectF(0, 0, kWindowWidth, 2), accent);

    // The brand: a slanted mark and the word.
    p.setPen(Qt::NoPen);
    QPainterPath mark;
    mark.moveTo(30, 30);
    mark.lineTo(40, 30);
    mark.lineTo(49, 46);
    mark.lineTo(58, 30);
    mark.lineTo(68, 30);
    mark.lineTo(53, 56);
    mark.lineTo(45, 56);
    mark.closeSubpath();
    QLinearGradient markFill(30, 30, 68, 56);
    markFill.setColorAt(0, kAccentHot);
    markFill.setColorAt(1, kAccentDeep);
    p.setBrush(markFill);
    p.drawPath(mark);
    text(p, QRectF(78, 24, 170, 24), "VEXA", font(22, QFont::Black, 5), Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    text(p, QRectF(79, 47, 170, 14), "KEYBOARD CONFIGURATOR", font(8, QFont::DemiBold, 1.6), kTextDim,
        Qt::AlignLeft | Qt::AlignVCenter);

    // The frame of the window.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x2c, 0x2e, 0x36), 1));
    p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);

    // The profile slots and the application field take the row where a hint stood before them.
    const bool profileControls = std::any_of(
        controls().begin(), controls().end(), [](const Control& c) { return c.file == File::Main && c.key == 21; });
    if (profileControls)
        return;
    if (!hint.isEmpty())
        text(p, QRectF(285, 94, 190, 30), hint, font(9.5), kTextDim,
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    text(p, QRectF(470, 94, 82, 30), "PROFILE", font(9, QFont::Bold, 1.4), kTextOff, Qt::AlignRight | Qt::AlignVCenter);
}

// ----- controls -------------------------------------------------------------------------------

void drawSpectrum(QPainter& p, bool dim)
{
    // A few pixels more than the picker on every side, so that the picked edge rows and columns
    // keep their colour through the JPEG compression of the background.
    const QRect area(kPickerRect.x - 3, kPickerRect.y - 3, kPickerRect.w + 6, kPickerRect.h + 6);
    // At a finer scale each window pixel's colour fills all its pixels, so that a picked point
    // gives the same colour at every scale.
    const int scale = qRound(p.device()->devicePixelRatioF());
    QImage img(area.size() * scale, QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = 0xFF000000u | spectrumColor(area.x() + x / scale, area.y() + y / scale);
    }
    const QRectF r = QRectF(area);
    roundRect(p, r.adjusted(-2, -2, 2, 2), 5, kField, kFieldBorder);
    p.drawImage(area.topLeft(), img);
    if (dim) {
        p.fillRect(r, withAlpha(QColor(0x10, 0x11, 0x14), 205));
        text(p, r.adjusted(10, 0, -10, 0), "Mix your own colors\nwith Custom Keys", font(10.5, QFont::DemiBold),
            kTextDim, Qt::AlignCenter);
    }
    // The frame of the bar beside the slider (the program copies a column of the spectrum there).
    const QRectF bar = toF(kColorBarCopy);
    roundRect(p, bar.adjusted(-2, -2, 2, 2), 3, kField, kFieldBorder);
    if (dim)
        p.fillRect(bar, QColor(0x1b, 0x1d, 0x22));
}

void drawControl(QPainter& p, const Control& c, State s)
{
    const QRectF r = toF(c.rect);
    switch (c.kind) {
    case Kind::Tab: {
        if (s == State::Over) {
            roundRect(p, r.adjusted(4, 8, -4, 6), 8, withAlpha(Qt::white, 10), QColor());
            p.fillRect(QRectF(r.left() + 24, r.bottom() - 2, r.width() - 48, 2), QColor(0x55, 0x59, 0x63));
        } else if (s == State::Down) {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, withAlpha(kAccent, 0));
            g.setColorAt(1, withAlpha(kAccent, 60));
            p.fillRect(r.adjusted(4, 8, -4, 0), g);
            p.fillRect(QRectF(r.left() + 14, r.bottom() - 3, r.width() - 28, 3), kAccentHot);
        } else if (s == State::Disabled) {
            // Dimmed, with a muted bar: the tabs are locked while a macro is being recorded.
            roundRect(p, r.adjusted(4, 8, -4, 6), 8, withAlpha(Qt::black, 70), QColor());
            p.fillRect(QRectF(r.left() + 24, r.bottom() - 2, r.width() - 48, 2), QColor(0x2a, 0x2c, 0x33));
        }
        break;
    }
    case Kind::WindowButton: {
        QColor icon = kTextDim;
        if (s == State::Over || s == State::Down) {
            const bool close = c.icon == Icon::Close;
            const QColor fill = close ? (s == State::Down ? kAccentDeep : kAccent) : QColor(0x2e, 0x31, 0x39);
            roundRect(
                p, r.adjusted(2, 2, -2, -2), 8, s == State::Down && !close ? QColor(0x22, 0x24, 0x2a) : fill, QColor());
            icon = Qt::white;
        } else if (s == State::Disabled) {
            icon = kTextOff;
        }
        drawIcon(p, c.icon, r, icon);
        break;
    }
    case Kind::CaptionButton:
    case Kind::Button:
    case Kind::AccentButton:
    case Kind::IconButton: {
        // The program draws the caption of a CaptionButton, in red while it is pressed: its
        // pressed look stays dark so that the caption reads.
        const bool darkPress = c.kind == Kind::CaptionButton && s == State::Down;
        ButtonLook look = buttonLook(s, c.kind == Kind::AccentButton);
        if (darkPress) {
            look = { QColor(0x16, 0x17, 0x1b), QColor(0x1c, 0x1e, 0x23), kAccentHot, kAccentHot };
            roundRect(p, r, 6, vertical(r, look.top, look.bottom), look.border);
        } else {
            pushButton(p, r, s, c.kind == Kind::AccentButton);
        }
        if (c.kind == Kind::CaptionButton && c.icon != Icon::None) {
            p.fillRect(QRectF(r.right() - 30, r.top() + 7, 1, r.height() - 14), withAlpha(look.border, 160));
            drawIcon(p, c.icon, QRectF(r.right() - 30, r.top(), 30, r.height()),
                s == State::Disabled ? kTextOff : look.caption);
        }
        if (c.kind == Kind::IconButton)
            drawIcon(p, c.icon, r, look.caption);
        if (!c.caption.empty()) {
            QRectF area = r;
            if (c.icon == Icon::Chevron) {
                area.setRight(r.right() - 14);
                drawIcon(p, Icon::Chevron, QRectF(r.right() - 20, r.top(), 14, r.height()), look.caption);
            }
            const QString caption = QString::fromStdString(c.caption);
            const double size = c.rect.w < 70 && caption.size() > 5 ? 8.5 : 9.5;
            text(p, area, caption, font(size, QFont::Bold, 0.9), look.caption);
        }
        break;
    }
    case Kind::Toggle: {
        const bool on = s == State::Down;
        ButtonLook look = buttonLook(s == State::Down ? State::Normal : s, false);
        roundRect(p, r, 6, vertical(r, look.top, look.bottom), on ? withAlpha(kAccentHot, 220) : look.border);
        const QPointF lamp(r.left() + 15, r.center().y());
        if (on) {
            QRadialGradient glow(lamp, 10);
            glow.setColorAt(0, withAlpha(kAccentHot, 170));
            glow.setColorAt(1, withAlpha(kAccentHot, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(lamp, 10, 10);
        }
        p.setPen(QPen(QColor(0x0a, 0x0a, 0x0c), 1));
        p.setBrush(on ? QColor(0xff, 0x5a, 0x66)
                      : (s == State::Disabled ? QColor(0x26, 0x28, 0x2e) : QColor(0x43, 0x46, 0x50)));
        p.drawEllipse(lamp, 4, 4);
        const QColor caption
            = on ? Qt::white : (s == State::Disabled ? kTextOff : (s == State::Over ? Qt::white : kText));
        text(p, r.adjusted(26, 0, -6, 0), QString::fromStdString(c.caption), font(9.5, QFont::Bold, 1.0), caption,
            Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case Kind::Radio: {
        const QPointF dot(r.left() + 11, r.center().y());
        QColor ring = QColor(0x4a, 0x4e, 0x58), caption = QColor(0xb8, 0xbc, 0xc6);
        if (s == State::Over)
            ring = QColor(0x8a, 0x8f, 0x9a), caption = Qt::white;
        if (s == State::Down)
            ring = kAccentHot, caption = Qt::white;
        if (s == State::Disabled)
            ring = QColor(0x2a, 0x2c, 0x32), caption = kTextOff;
        if (s == State::Over || s == State::Down)
            roundRect(p, r, 6, withAlpha(Qt::white, 8), QColor());
        p.setPen(QPen(ring, 1.6));
        p.setBrush(kField);
        p.drawEllipse(dot, 6, 6);
        if (s == State::Down) {
            p.setPen(Qt::NoPen);
            p.setBrush(kAccentHot);
            p.drawEllipse(dot, 3, 3);
        }
        text(p, r.adjusted(24, 0, 0, 0), QString::fromStdString(c.caption), font(10.5, QFont::DemiBold), caption,
            Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case Kind::Dropdown: {
        QColor border = kFieldBorder;
        if (s == State::Over)
            border = QColor(0x66, 0x6a, 0x75);
        if (s == State::Down)
            border = kAccentHot;
        if (s == State::Disabled)
            border = QColor(0x22, 0x24, 0x2a);
        roundRect(p, r, 6, vertical(r, QColor(0x12, 0x13, 0x17), kField), border);
        p.fillRect(QRectF(r.right() - 30, r.top() + 7, 1, r.height() - 14), border);
        drawIcon(p, Icon::Chevron, QRectF(r.right() - 30, r.top(), 30, r.height()),
            s == State::Disabled ? kTextOff : (s == State::Normal ? kTextDim : Qt::white));
        break;
    }
    case Kind::Edit:
        sunkenField(p, r, s == State::Disabled);
        break;
    case Kind::List:
        roundRect(p, r.adjusted(-3, -3, 3, 3), 5, Qt::black, kFieldBorder);
        p.fillRect(r, Qt::black);
        break;
    case Kind::Label: {
        const QString caption = QString::fromStdString(c.caption);
        QColor colour = s == State::Disabled ? kTextOff : kTextDim;
        int align = Qt::AlignLeft | Qt::AlignVCenter;
        QFont f = font(9.5, QFont::Bold, 1.4);
        if (caption.size() == 1) {
            static const QColor channels[]
                = { QColor(0xff, 0x4d, 0x5a), QColor(0x3d, 0xdc, 0x84), QColor(0x4d, 0x9b, 0xff) };
            colour = channels[caption == "R" ? 0 : caption == "G" ? 1 : 2];
            f = font(12, QFont::Black);
        }
        if (c.key == 4 || c.key == 7)
            align = Qt::AlignRight | Qt::AlignVCenter;
        if (c.key == 3 || c.key == 4 || c.key == 6 || c.key == 7)
            f = font(8, QFont::DemiBold, 1.0);
        text(p, r, caption, f, colour, align);
        break;
    }
    case Kind::HSlider: {
        const QRectF groove(r.left() + 8, r.center().y() - 2, r.width() - 16, 4);
        const bool off = s == State::Disabled;
        roundRect(p, groove, 2, off ? QColor(0x1c, 0x1e, 0x23) : QColor(0x2c, 0x2f, 0x37), QColor());
        if (!off) {
            QLinearGradient g(groove.topLeft(), groove.topRight());
            g.setColorAt(0, withAlpha(kAccent, 40));
            g.setColorAt(1, withAlpha(kAccent, 160));
            roundRect(p, groove, 2, g, QColor());
        }
        for (int i = 0; i < 5; ++i) {
            const double x = groove.left() + groove.width() * i / 4.0;
            p.fillRect(
                QRectF(x - 0.5, groove.bottom() + 4, 1, 3), off ? QColor(0x26, 0x28, 0x2e) : QColor(0x4a, 0x4e, 0x58));
        }
        break;
    }
    case Kind::VSlider: {
        for (int i = 0; i <= 4; ++i) {
            const double y = r.top() + 6 + 148.0 * i / 4.0;
            p.fillRect(QRectF(r.right() - 5, y - 0.5, 4, 1), QColor(0x4a, 0x4e, 0x58));
        }
        break;
    }
    case Kind::Preset: {
        QColor colour = QColor::fromRgb(c.color);
        if (s == State::Disabled) {
            colour = QColor::fromHsv(colour.hsvHue(), colour.hsvSaturation() / 3, 70);
        }
        if (s == State::Over)
            roundRect(p, r, 7, Qt::NoBrush, QColor(0xc8, 0xcc, 0xd4), 1.2);
        if (s == State::Down) {
            roundRect(p, r, 7, Qt::NoBrush, Qt::white, 2);
        }
        const QRectF inner = r.adjusted(4, 4, -4, -4);
        roundRect(p, inner, 4, colour, withAlpha(Qt::black, 120));
        if (s != State::Disabled) {
            p.setPen(QPen(withAlpha(Qt::white, 90), 1));
            p.drawLine(QPointF(inner.left() + 3, inner.top() + 1.5), QPointF(inner.right() - 3, inner.top() + 1.5));
        }
        break;
    }
    case Kind::Swatch:
        roundRect(p, r.adjusted(-3, -3, 3, 3), 6, kField, kFieldBorder);
        p.fillRect(r, QColor(0x1b, 0x1d, 0x22));
        break;
    case Kind::Readout: {
        roundRect(p, r, 6, vertical(r, QColor(0x0e, 0x0f, 0x12), kField),
            s == State::Disabled ? QColor(0x22, 0x24, 0x2a) : kFieldBorder);
        if (!c.caption.empty())
            text(p, QRectF(r.left(), r.top() - 18, r.width(), 16), QString::fromStdString(c.caption),
                font(9, QFont::Bold, 1.4), kTextDim, Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case Kind::Area:
        if (c.file == File::Advance) {
            roundRect(p, r, 6, QColor(0x0e, 0x0f, 0x12), kFieldBorder);
            p.setPen(QPen(QColor(0x1e, 0x20, 0x26), 1, Qt::DashLine));
            for (int i = 1; i < 5; ++i)
                p.drawLine(QPointF(r.left() + 8, r.top() + r.height() * i / 5.0),
                    QPointF(r.right() - 8, r.top() + r.height() * i / 5.0));
        }
        break;
    case Kind::RegionButton:
    case Kind::Unused:
        break;
    }
}

// Static captions of a page that belong to no control.
void drawPageTexts(QPainter& p, File page, LightingBackground background)
{
    const QFont small = font(8.5, QFont::Bold, 1.3);
    const QColor smallColour(0x6c, 0x71, 0x7c);
    if (page == File::Main) {
        text(p, QRectF(659, 394, 177, 14), "NEW MACRO NAME", small, smallColour, Qt::AlignLeft | Qt::AlignVCenter);
        text(
            p, QRectF(659, 612, 177, 14), "DELAYS BETWEEN STEPS", small, smallColour, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(822, 662, 18, 26), "ms", font(10), kTextDim, Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (page == File::Color) {
        text(p, QRectF(91, 512, 246, 14), "QUICK PICK", small, smallColour, Qt::AlignLeft | Qt::AlignVCenter);
        if (background != LightingBackground::Effects && background != LightingBackground::Plain)
            text(p, QRectF(389, 518, 184, 14), "SPECTRUM", small, smallColour, Qt::AlignLeft | Qt::AlignVCenter);
        if (background == LightingBackground::PerKey)
            text(p, QRectF(647, 704, 189, 36), "Click or drag across keys to select them, then pick a color.",
                font(9.5), kTextDim, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    }
    if (page == File::Advance)
        text(p, QRectF(91, 690, 180, 40), "Counts every strike while the measurement runs.", font(9.5), kTextDim,
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
}

QString hintOf(File page, LightingBackground background)
{
    if (page == File::Main)
        return "Drag a macro onto a key to bind it.\nDrag it off the key to unbind.";
    if (page == File::Color)
        return background == LightingBackground::PerKey ? "Custom Keys: every key keeps its own color."
                                                        : "Choose an effect, tune it, then save.";
    if (page == File::Advance)
        return "Live typing statistics";
    return {};
}

} // namespace

bool loadFonts()
{
    const char* files[] = { "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
        "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", "/usr/share/fonts/truetype/noto/NotoSans-Medium.ttf",
        "/usr/share/fonts/truetype/noto/NotoSans-SemiBold.ttf", "/usr/share/fonts/truetype/noto/NotoSans-Black.ttf" };
    bool any = false;
    for (const char* file : files) {
        if (QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0)
            any = true;
    }
    if (any)
        return true;
    // Without Noto the metric-compatible sans of the font configuration serves.
    for (const char* file :
        { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" }) {
        if (QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0)
            any = true;
    }
    g_family = QStringLiteral("DejaVu Sans");
    return any;
}

QString fontFamily()
{
    return g_family;
}

QImage renderPage(File page, State state, LightingBackground background, int scale)
{
    QImage img(kWindowWidth * scale, kWindowHeight * scale, QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawChrome(p, hintOf(page, background));
    drawPlate(p, page == File::Color && background == LightingBackground::Effects);
    const bool overlaid = background == LightingBackground::Effects || background == LightingBackground::Plain;
    const bool capsInPicture = page == File::Main || page == File::Advance || !overlaid;
    if (capsInPicture)
        drawKeyboard(p, {}, page == File::Main ? LegendStyle::Plain : LegendStyle::Halo);
    for (const Panel& pn : panelsOf(page))
        panel(p, pn);
    drawPageTexts(p, page, background);
    if (page == File::Color)
        drawSpectrum(p, overlaid);

    for (const Control& c : controls()) {
        const bool mine = c.file == page || (page == File::Main && c.file == File::Macro);
        if (!mine)
            continue;
        // The statistics tab stays hidden: the keys page shows background in its place.
        if (c.file == File::Main && c.key == 11 && state == State::Normal)
            continue;
        // On the lighting backgrounds the colour editor draws itself; its place stays empty.
        if (background != LightingBackground::None && c.group == Group::D)
            continue;
        drawControl(p, c, background == LightingBackground::None ? state : State::Disabled);
    }
    // With per-key colours the two zone switches are hidden, but their places are still lighting
    // positions the user selects and the program frames: mark them as zones.
    if (background == LightingBackground::PerKey) {
        for (const Control& c : controls()) {
            if (c.file != File::Main || c.group != Group::E)
                continue;
            const QRectF r = toF(c.rect);
            roundRect(p, r.adjusted(3, 3, -3, -3), 4, QColor(0x11, 0x12, 0x16), QColor(0x2a, 0x2d, 0x35));
            text(p, r, QString::fromStdString(c.caption) + " ZONE", font(8.5, QFont::Bold, 1.2), kTextDim);
        }
    }
    p.end();
    return img;
}

QImage renderMask(int width, int height, int radius)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // No smoothing: a pixel is either outside (exact white) or inside.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
    p.drawPath(path);
    return img;
}

QImage renderKeyboardOverlay(int scale)
{
    QImage img(kKeyboardArea.w * scale, kKeyboardArea.h * scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawKeyboard(p, QPointF(-kKeyboardArea.x, -kKeyboardArea.y), LegendStyle::Plain);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage renderKeyShape(const KeyCap& key)
{
    QImage img(key.cell.w, key.cell.h - 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF offset(-key.cell.x, -key.cell.y - 1);
    const QRectF top = capTop(toF(key.cell).translated(offset));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(top.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    const QPainterPath legend = legendOf(key, top).both();
    if (!legend.isEmpty()) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::black);
        p.drawPath(legend);
    }
    p.end();
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    // Pure white wherever anything is left, so that only the alpha decides which pixels count.
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qAlpha(line[x]) == 0 ? 0u : ((line[x] & 0xFF000000u) | 0x00FFFFFFu);
    }
    return out;
}

QSize dialogSize()
{
    return { 400, 220 };
}

QImage renderDialog(File file, int message, State state, int scale)
{
    const QSize size = dialogSize();
    QImage img(size * scale, QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, size.width(), size.height());
    p.fillRect(all, vertical(all, QColor(0x1b, 0x1d, 0x23), QColor(0x12, 0x13, 0x17)));
    QLinearGradient accent(0, 0, size.width(), 0);
    accent.setColorAt(0, withAlpha(kAccent, 0));
    accent.setColorAt(0.3, kAccent);
    accent.setColorAt(1, withAlpha(kAccent, 0));
    p.fillRect(QRectF(0, 0, size.width(), 2), accent);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x34, 0x37, 0x40), 1));
    p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillRect(QRectF(24, 150, size.width() - 48, 1), kLine);

    struct Message {
        const char* title;
        const char* body;
    };
    static const Message warn[2] = {
        { "No macros yet", "Type a name for your first macro and press NEW to create it." },
        { "Choose a macro first", "Pick a macro from the list, or create a new one, before you start recording." },
    };
    static const Message reset[3] = {
        { "Reset this profile?",
            "All key assignments and lighting settings of this profile return to their defaults." },
        { "Delete this macro?", "The macro is removed from your library. This cannot be undone." },
        { "Discard lighting changes?", "The lighting returns to the settings you saved last." },
    };
    const bool confirm = file == File::Reset;
    if (message >= 0) {
        const Message& m = confirm ? reset[std::min(message, 2)] : warn[std::min(message, 1)];
        const QPointF centre(48, 58);
        QRadialGradient glow(centre, 26);
        glow.setColorAt(0, withAlpha(kAccent, 90));
        glow.setColorAt(1, withAlpha(kAccent, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, 26, 26);
        p.setBrush(vertical(QRectF(30, 40, 36, 36), kAccentHot, kAccentDeep));
        p.drawEllipse(centre, 17, 17);
        text(p, QRectF(31, 41, 34, 34), confirm ? "?" : "!", font(20, QFont::Black), Qt::white);
        text(p, QRectF(84, 34, 290, 26), m.title, font(15.5, QFont::Bold), Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
        text(p, QRectF(84, 64, 290, 70), m.body, font(11.5), QColor(0xb4, 0xb8, 0xc2),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    }
    for (const Control& c : controls())
        if (c.file == file)
            drawControl(p, c, state);
    p.end();
    return img;
}

QImage renderMenu(int width, int rows, bool highlighted, int scale)
{
    const int rowHeight = 24;
    QImage img(width * scale, rows * rowHeight * scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, width, rows * rowHeight);
    p.fillRect(all, QColor(0x16, 0x17, 0x1c));
    for (int i = 0; i < rows; ++i) {
        const QRectF row(1, i * rowHeight + 1, width - 2, rowHeight - 2);
        if (highlighted) {
            QLinearGradient g(row.topLeft(), row.topRight());
            g.setColorAt(0, QColor(0x34, 0x37, 0x40));
            g.setColorAt(1, QColor(0x24, 0x26, 0x2d));
            p.fillRect(row, g);
            p.fillRect(QRectF(row.left(), row.top(), 3, row.height()), kAccentHot);
        }
        if (i > 0)
            p.fillRect(QRectF(8, i * rowHeight, width - 16, 1), QColor(0x24, 0x26, 0x2d));
    }
    p.setPen(QPen(QColor(0x3a, 0x3d, 0x47), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage renderNameMenuBackground(int width, int height, int scale)
{
    QImage img(width * scale, height * scale, QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setPen(QPen(kFieldBorder, 1));
    p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
    return img;
}

QImage renderRegionButton(const QString& kind, bool hot, QSize size, int scale)
{
    // Drawn over the panel colour so the smoothed edge blends into the page, then every pixel the
    // shape does not touch takes the key colour that the button leaves out. The button's shape
    // always comes from the plain picture; a finer picture keeps the panel colour outside, since
    // its edge pixels are drawn inside the plain shape's edge pixels.
    const QSize pixels = size * scale;
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(scale);
    shape.fill(Qt::transparent);
    const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
    const double radius = size.height() / 2.0 - 0.5;
    {
        QPainter s(&shape);
        s.setRenderHint(QPainter::Antialiasing);
        s.setPen(Qt::NoPen);
        s.setBrush(Qt::white);
        s.drawRoundedRect(r, radius, radius);
    }
    QImage img(pixels, QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    img.fill(kPanel);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool stop = kind.endsWith("Stop");
    const bool record = kind.startsWith("Record") || kind == "Stop";
    QColor top, bottom, border;
    if (stop) {
        top = hot ? kAccentHot : kAccent;
        bottom = hot ? kAccent : kAccentDeep;
        border = QColor(0xff, 0x7a, 0x85);
    } else {
        top = hot ? QColor(0x3b, 0x3f, 0x49) : QColor(0x2c, 0x2f, 0x37);
        bottom = hot ? QColor(0x2e, 0x31, 0x39) : QColor(0x22, 0x25, 0x2b);
        border = hot ? kAccentHot : QColor(0x44, 0x48, 0x53);
    }
    p.setBrush(vertical(r, top, bottom));
    p.setPen(QPen(border, 1.2));
    p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), radius - 0.6, radius - 0.6);
    const QPointF icon(r.left() + 26, r.center().y());
    p.setPen(Qt::NoPen);
    if (stop) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(icon.x() - 6, icon.y() - 6, 12, 12), 2, 2);
    } else if (record) {
        QRadialGradient glow(icon, 12);
        glow.setColorAt(0, withAlpha(kAccentHot, hot ? 200 : 120));
        glow.setColorAt(1, withAlpha(kAccentHot, 0));
        p.setBrush(glow);
        p.drawEllipse(icon, 12, 12);
        p.setBrush(hot ? QColor(0xff, 0x55, 0x62) : kAccent);
        p.drawEllipse(icon, 6.5, 6.5);
    } else {
        QPolygonF play;
        play << QPointF(icon.x() - 5, icon.y() - 7) << QPointF(icon.x() + 7, icon.y())
             << QPointF(icon.x() - 5, icon.y() + 7);
        p.setBrush(hot ? Qt::white : kAccentHot);
        p.drawPolygon(play);
    }
    QString caption = record ? (stop ? "STOP RECORDING" : "RECORD") : (stop ? "STOP" : "START MEASURING");
    text(p, r.adjusted(44, 0, -16, 0), caption, font(10.5, QFont::Bold, 1.2), stop || hot ? QColor(Qt::white) : kText,
        Qt::AlignLeft | Qt::AlignVCenter);
    p.end();
    // Outside the shape: the key colour (no pixel inside can have it: the key colour is magenta).
    const QRgb outside = scale == 1 ? kRegionKey.rgb() : kPanel.rgb();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* mask = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const int a = qAlpha(mask[x]);
            if (a == 0)
                line[x] = outside;
            else if (a < 255) {
                // The smoothed edge: blend towards the panel colour, never onto the key colour.
                const QColor c = QColor::fromRgb(line[x]);
                const double t = a / 255.0;
                line[x] = qRgb(int(c.red() * t + kPanel.red() * (1 - t)), int(c.green() * t + kPanel.green() * (1 - t)),
                    int(c.blue() * t + kPanel.blue() * (1 - t)));
            }
            if ((line[x] & 0xFFFFFFu) == (kRegionKey.rgb() & 0xFFFFFFu) && a > 0)
                line[x] = qRgb(0xfe, 0x00, 0xff);
        }
    }
    return img;
}

QImage renderHorizontalThumb(int scale)
{
    QImage img(16 * scale, 16 * scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(8, 8);
    p.setPen(QPen(QColor(0x0a, 0x0a, 0x0c), 1));
    p.setBrush(vertical(QRectF(0, 0, 16, 16), Qt::white, QColor(0xc9, 0xcc, 0xd3)));
    p.drawEllipse(c, 7.2, 7.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(c, 3, 3);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage renderVerticalThumb(int scale)
{
    // Drawn opaque over black: the thumb is shaped by leaving out the colour of its top middle pixel.
    QImage img(18 * scale, 12 * scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPolygonF marker;
    marker << QPointF(1, 6) << QPointF(6, 1) << QPointF(17, 1) << QPointF(17, 11) << QPointF(6, 11);
    p.setPen(QPen(QColor(0x2a, 0x2d, 0x35), 1));
    p.setBrush(QColor(0xf2, 0xf3, 0xf5));
    p.drawPolygon(marker);
    p.setPen(QPen(kAccent, 2));
    p.drawLine(QPointF(9, 4), QPointF(9, 8));
    p.drawLine(QPointF(13, 4), QPointF(13, 8));
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage renderAppIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64 x 64 grid and scaled, so every size has the same proportions.
    p.scale(size / 64.0, size / 64.0);
    const QRectF cell(3, 4, 58, 57);
    roundRect(
        p, cell, 12, vertical(cell, QColor(0x2a, 0x2c, 0x33), QColor(0x09, 0x0a, 0x0c)), QColor(0x06, 0x06, 0x08), 1.5);
    const QRectF top(9, 7, 46, 44);
    roundRect(
        p, top, 9, vertical(top, QColor(0x3a, 0x3d, 0x47), QColor(0x22, 0x25, 0x2b)), QColor(0x45, 0x49, 0x54), 1.2);
    // The glow of the key's light along the bottom edge.
    QLinearGradient glow(QPointF(0, 50), QPointF(0, 60));
    glow.setColorAt(0, withAlpha(kAccentHot, 0));
    glow.setColorAt(1, withAlpha(kAccentHot, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRoundedRect(QRectF(8, 50, 48, 9), 4, 4);
    QPainterPath v;
    v.moveTo(20, 17);
    v.lineTo(32, 42);
    v.lineTo(44, 17);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAccentDeep, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(v.translated(0, 1));
    p.setPen(QPen(kAccent, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(v);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace vexa::skin
