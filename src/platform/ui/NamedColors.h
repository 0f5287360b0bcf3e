#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace platform {

// The application's named colours, in one table so that a screen asks for "MainColor"
// rather than repeating a value. Unknown names answer an invalid colour (and warn once),
// which Qt treats as "no colour" in palettes and style sheets.
class NamedColors {
public:
    static QColor color(const QString &name);
    static bool contains(const QString &name);
    static QStringList names();
};

} // namespace platform
