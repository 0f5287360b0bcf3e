#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QString>

#include <functional>

namespace platform {

// Colour helpers for the fixed colours screens write as hexadecimal texts, plus small
// tests and offsets on colours. Components are reals 0..1 as QColor reports them in RGB
// and HSV; an invalid colour reads as all zeros.
//
// The two hex readers differ on purpose and both stay: fromHexString(text) accepts only
// 3 or 6 digits (expanding 3) and answers transparent white otherwise, while
// fromHexString(text, alpha) trims, reads the longest run of hex digits as one 32-bit
// number and takes its low 24 bits, never failing.
class Color {
public:
    static QColor fromHexString(const QString &text);
    static QColor fromHexString(const QString &text, qreal alpha);

    static QString hexString(const QColor &c, bool includingHash);
    static QList<qreal> rgbComponents(const QColor &c);
    static qreal redValue(const QColor &c);
    static qreal greenValue(const QColor &c);
    static qreal blueValue(const QColor &c);
    static qreal alphaValue(const QColor &c);

    static bool isDarkColor(const QColor &c);
    static bool isNearBlack(const QColor &c);
    static bool isNearWhite(const QColor &c);
    static bool isNearBlackOrWhite(const QColor &c);
    static bool differsNoticeably(const QColor &c, const QColor &other);
    static bool contrastsWith(const QColor &c, const QColor &other);

    static QColor withAlpha(const QColor &c, qreal alpha);
    static QColor withSaturation(const QColor &c, qreal atLeast);
    static QColor shiftedHsb(const QColor &c, qreal hue, qreal saturation, qreal brightness, qreal alpha);
    static QColor shiftedRgb(const QColor &c, qreal red, qreal green, qreal blue, qreal alpha);
    static QColor shiftedByHSBOf(const QColor &c, const QColor &other);
    static QColor shiftedByHSBAOf(const QColor &c, const QColor &other);
    static QColor shiftedByRGBOf(const QColor &c, const QColor &other);
    static QColor shiftedByRGBAOf(const QColor &c, const QColor &other);

    // A top-to-bottom gradient (object bounding mode) through the colours, evenly
    // spaced, in the given order; configure may adjust it and answers the result.
    static QLinearGradient makeGradientLayer(const QList<QColor> &colors,
                                             const std::function<QLinearGradient(QLinearGradient)> &configure = {});
};

} // namespace platform
