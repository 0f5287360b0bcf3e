#pragma once

#include <QFont>
#include <QString>
#include <QVariantMap>

namespace platform {

// The application's type faces. The interface is set in Montserrat: the faces ship as
// resources (":/fonts/Montserrat-*.ttf") and are registered once; overrideSystemFonts()
// then makes them the default of every widget, and the system-font requests below answer
// Montserrat faces. Sizes are logical pixels (the points of a phone screen), so a 16 is
// the same height on every display.
//
// Face names are the fonts' PostScript names ("Montserrat-Regular", "Montserrat-Bold",
// "Montserrat-Italic", "Montserrat-Medium", "Montserrat-SemiBold"). When the faces cannot
// be registered, the family falls back to the system's sans-serif font with the same
// weight and slant, so text stays readable.
class Fonts {
public:
    // Registers the faces and makes Montserrat Regular the application font. Acts once
    // per process; later calls do nothing.
    static void overrideSystemFonts();
    static bool isOverridden();

    // The family name Qt reports for the registered faces (or the fallback family).
    static QString family();
    // Whether the Montserrat faces were registered.
    static bool hasAppFaces();

    static QFont systemFont(qreal size);
    static QFont boldSystemFont(qreal size);
    static QFont italicSystemFont(qreal size);

    // A face by its PostScript name, e.g. named("Montserrat-Medium", 16). Other names are
    // handed to the font database as family names (a missing family falls back as Qt does);
    // "Palatino-Roman" is drawn in its metric twin P052 (Debian's fonts-urw-base35).
    static QFont named(const QString &faceName, qreal size);

    // Decodes a font stored in an interface description: the attribute
    // "NSCTFontUIUsageAttribute" (a text) chooses a Montserrat face; without it the font
    // stays as described ("name", "pointSize").
    static QFont decode(const QVariantMap &descriptor);
    // The face for a usage value: "CTFontRegularUsage", "CTFontEmphasizedUsage", ...
    static QString faceForUsage(const QString &usage);

    // The PostScript-style face name of a font made here ("Montserrat-Bold"), or an empty
    // text for fonts that are not one of the application's faces.
    static QString faceName(const QFont &font);
};

} // namespace platform
