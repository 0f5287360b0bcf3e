#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

class NamedColorsNotifier;

// The application's named colours, in one table so that a screen asks for "MainColor"
// rather than repeating a value. Unknown names answer an invalid colour (and warn once),
// which Qt treats as "no colour" in palettes and style sheets.
class NamedColors {
public:
    static QColor color(const QString &name);
    static bool contains(const QString &name);
    static QStringList names();

    // A colour of the product's own, as built in (what setColor() started from).
    static QColor defaultColor(const QString &name);
    // Changes a colour for the whole process (a branded site, a test); an invalid colour
    // goes back to the built-in one. Everything styled from the named colours follows.
    static void setColor(const QString &name, const QColor &color);
    static void resetColors();

    // Sends changed() after every setColor() or resetColors() that changed a value.
    static NamedColorsNotifier *notifier();
};

} // namespace platform
