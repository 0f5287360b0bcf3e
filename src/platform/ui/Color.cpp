/*
 * Converts between hexadecimal texts and colours, and compares and shifts colours by their
 * components. Most functions first take a colour apart with rgba or hsba, which turn an invalid
 * colour into zeros, so they need no validity test of their own. The shifts by another colour use
 * its components as offsets and go through shiftedHsb or shiftedRgb, where sums are brought back
 * into range. No state is kept between calls.
 */
#include "platform/ui/Color.h"

#include <QTextBoundaryFinder>

#include <cmath>

namespace platform {

namespace {
struct Rgba {
    qreal r = 0, g = 0, b = 0, a = 0;
};
struct Hsba {
    qreal h = 0, s = 0, b = 0, a = 0;
};

Rgba rgba(const QColor &c)
{
    if (!c.isValid())
        return {};
    const QColor rgb = c.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

Hsba hsba(const QColor &c)
{
    if (!c.isValid())
        return {};
    const QColor hsv = c.toHsv();
    const qreal hue = hsv.hsvHueF();
    // Qt reports a hue of -1 for a colour without one, such as a grey; 0 keeps later hue
    // arithmetic and fromHsvF in range.
    return {hue < 0 ? 0.0 : hue, hsv.hsvSaturationF(), hsv.valueF(), hsv.alphaF()};
}

qreal clamp01(qreal v) { return v > 1 ? 1 : (v <= 0 ? 0 : v); }

qreal luminance(const Rgba &c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

QColor fromRgb24(quint32 n, qreal alpha)
{
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Higher bits are masked away,
    // so 0xFF102030 and 0x102030 give the same colour.
    return QColor::fromRgbF(((n >> 16) & 0xFF) / 255.0f, ((n >> 8) & 0xFF) / 255.0f, (n & 0xFF) / 255.0f,
                            float(alpha));
}

// Splits at user-visible characters, so a letter with a combining mark is one entry and counts
// once towards the length of 3 or 6.
QStringList graphemes(const QString &s)
{
    QStringList out;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    while (f.toNextBoundary() != -1) {
        out << s.mid(start, f.position() - start);
        start = f.position();
    }
    return out;
}

int hexDigit(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}
} // namespace

QColor Color::fromHexString(const QString &text)
{
    const QColor transparentWhite = QColor::fromRgbF(1, 1, 1, 0);
    QString s = text.startsWith(u'#') ? text.mid(1) : text;
    QStringList chars = graphemes(s);
    if (chars.size() != 3 && chars.size() != 6)
        return transparentWhite;
    if (chars.size() == 3) {
        // Each digit is written twice, as in CSS: "fa0" becomes "ffaa00".
        QStringList doubled;
        for (const QString &c : chars)
            doubled << c << c;
        chars = doubled;
    }
    quint32 n = 0;
    for (const QString &c : chars) {
        // A non-hex character (or a multi-unit cluster) cannot be part of a colour: answer
        // the same harmless transparent white as a text of the wrong length.
        const int d = c.size() == 1 ? hexDigit(c.at(0)) : -1;
        if (d < 0)
            return transparentWhite;
        n = n * 16 + quint32(d);
    }
    return fromRgb24(n, 1.0);
}

QColor Color::fromHexString(const QString &text, qreal alpha)
{
    const QString s = text.trimmed();
    qsizetype i = s.startsWith(u'#') ? 1 : 0;
    // Spaces between the hash and the digits are skipped too, so "# 102030" reads like "#102030".
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    // The 0x prefix is skipped only when a hex digit follows it. Otherwise the loop below reads
    // the 0 as a digit and stops at the x, which gives black.
    if (i + 1 < s.size() && s.at(i) == u'0' && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X')
        && i + 2 < s.size() && hexDigit(s.at(i + 2)) >= 0)
        i += 2;
    quint64 n = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        const int d = hexDigit(s.at(i));
        if (d < 0)
            break;
        // After an overflow the remaining digits are walked but no longer added, so n itself
        // cannot wrap around however long the text is.
        if (!overflow) {
            n = n * 16 + quint64(d);
            if (n > 0xFFFFFFFFull)
                overflow = true;
        }
    }
    // A number too large for 32 bits saturates: "123456789" becomes 0xFFFFFFFF, whose low 24 bits
    // are white.
    if (overflow)
        n = 0xFFFFFFFFull;
    // Short texts are not expanded here: "fff" is the number 0x000FFF, so red is 0, green 15 and
    // blue 255. A text without digits leaves n at 0, which is black.
    return fromRgb24(quint32(n), alpha);
}

QString Color::hexString(const QColor &c, bool includingHash)
{
    const Rgba v = rgba(c);
    const auto byte = [](qreal x) { return int(std::trunc(x * 255)); };
    // Alpha is not written, so a translucent colour gives the same text as its opaque twin, and an
    // invalid one gives 000000.
    const QString hex = QString::asprintf("%02X%02X%02X", byte(v.r), byte(v.g), byte(v.b));
    return includingHash ? u'#' + hex : hex;
}

QList<qreal> Color::rgbComponents(const QColor &c)
{
    const Rgba v = rgba(c);
    return {v.r, v.g, v.b};
}

qreal Color::redValue(const QColor &c) { return rgba(c).r; }
qreal Color::greenValue(const QColor &c) { return rgba(c).g; }
qreal Color::blueValue(const QColor &c) { return rgba(c).b; }
qreal Color::alphaValue(const QColor &c) { return rgba(c).a; }

// An invalid colour reads as zeros and so counts as dark, while fully transparent white counts as
// light.
bool Color::isDarkColor(const QColor &c) { return luminance(rgba(c)) < 0.5; }

bool Color::isNearBlack(const QColor &c)
{
    const Rgba v = rgba(c);
    // In steps of 255, 22 (0.086) still passes and 23 (0.0902) does not; one brighter component is
    // enough to fail.
    return v.r < 0.09 && v.g < 0.09 && v.b < 0.09;
}

bool Color::isNearWhite(const QColor &c)
{
    const Rgba v = rgba(c);
    return v.r > 0.91 && v.g > 0.91 && v.b > 0.91;
}

bool Color::isNearBlackOrWhite(const QColor &c) { return isNearBlack(c) || isNearWhite(c); }

bool Color::differsNoticeably(const QColor &c, const QColor &other)
{
    const Rgba a = rgba(c), b = rgba(other);
    // One component that is far enough apart suffices, about 64 steps of 255; a difference in
    // alpha alone is not noticed.
    return std::abs(a.r - b.r) > 0.25 || std::abs(a.g - b.g) > 0.25 || std::abs(a.b - b.b) > 0.25;
}

bool Color::contrastsWith(const QColor &c, const QColor &other)
{
    const qreal l1 = luminance(rgba(c)), l2 = luminance(rgba(other));
    const qreal hi = std::max(l1, l2), lo = std::min(l1, l2);
    // The added 0.05 keeps the divisor above zero for black. White on black gives 1.05 / 0.05 =
    // 21, while luminances of 0.5 and 0.3 give 0.55 / 0.35 = 1.57 and fall just short.
    return (hi + 0.05) / (lo + 0.05) > 1.6;
}

QColor Color::withAlpha(const QColor &c, qreal alpha)
{
    // An invalid colour becomes black at the requested alpha.
    QColor out = c.isValid() ? c : QColor::fromRgbF(0, 0, 0, 0);
    out.setAlphaF(float(clamp01(alpha)));
    return out;
}

QColor Color::withSaturation(const QColor &c, qreal atLeast)
{
    const Hsba v = hsba(c);
    // Saturation is only ever raised. A grey has hue 0 here, so raising its saturation tints it
    // red.
    if (v.s < atLeast)
        return QColor::fromHsvF(float(v.h), float(clamp01(atLeast)), float(v.b), float(v.a));
    return c;
}

QColor Color::shiftedHsb(const QColor &c, qreal hue, qreal saturation, qreal brightness, qreal alpha)
{
    const Hsba v = hsba(c);
    qreal h = v.h + hue;
    // Hue is a circle and wraps, where the other components are clamped: 0.9 shifted by 0.3 ends
    // at 0.2.
    while (h < 0)
        h += 1;
    while (h > 1)
        h -= 1;
    return QColor::fromHsvF(float(h), float(clamp01(v.s + saturation)), float(clamp01(v.b + brightness)),
                            float(clamp01(v.a + alpha)));
}

QColor Color::shiftedRgb(const QColor &c, qreal red, qreal green, qreal blue, qreal alpha)
{
    const Rgba v = rgba(c);
    return QColor::fromRgbF(float(clamp01(v.r + red)), float(clamp01(v.g + green)), float(clamp01(v.b + blue)),
                            float(clamp01(v.a + alpha)));
}

QColor Color::shiftedByHSBOf(const QColor &c, const QColor &other)
{
    const Hsba o = hsba(other);
    // An alpha offset of 0 keeps the alpha of c; shiftedByHSBAOf adds the other colour's alpha
    // instead.
    return shiftedHsb(c, o.h, o.s, o.b, 0);
}

QColor Color::shiftedByHSBAOf(const QColor &c, const QColor &other)
{
    const Hsba o = hsba(other);
    return shiftedHsb(c, o.h, o.s, o.b, o.a);
}

QColor Color::shiftedByRGBOf(const QColor &c, const QColor &other)
{
    const Rgba o = rgba(other);
    return shiftedRgb(c, o.r, o.g, o.b, 0);
}

QColor Color::shiftedByRGBAOf(const QColor &c, const QColor &other)
{
    const Rgba o = rgba(other);
    return shiftedRgb(c, o.r, o.g, o.b, o.a);
}

QLinearGradient Color::makeGradientLayer(const QList<QColor> &colors,
                                         const std::function<QLinearGradient(QLinearGradient)> &configure)
{
    QLinearGradient g(QPointF(0.5, 0), QPointF(0.5, 1));
    g.setCoordinateMode(QGradient::ObjectMode);
    QGradientStops stops;
    // Three colours land at 0, 0.5 and 1. A single colour is placed at 0 by itself, since the
    // spacing would divide by zero.
    for (qsizetype i = 0; i < colors.size(); ++i)
        stops << QGradientStop(colors.size() == 1 ? 0.0 : qreal(i) / qreal(colors.size() - 1), colors.at(i));
    g.setStops(stops);
    return configure ? configure(g) : g;
}

} // namespace platform
