#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace platform {

// The icon font and the glyphs the screens ask for by role ("remove", "open-list",
// "description", ...). The font is Fork Awesome from the system's font folder, loaded at
// first use; when it is missing every glyph falls back to a plain Unicode symbol in the
// application font, so icons degrade to readable marks instead of empty boxes.
class IconGlyphs {
public:
    static QString defaultFontPath();
    // Replaces the font file before first use (tests, packaging); an empty path restores
    // the default.
    static void setFontPath(const QString &path);

    static bool available();
    static QString family();
    static QFont font(qreal size);

    static bool contains(const QString &name);
    static QStringList names();
    // The code point of a role in the icon font, 0 for an unknown role.
    static char32_t codePoint(const QString &name);
    // The text to show for a role: the icon-font character, or its fallback symbol when
    // the font is missing. Empty for an unknown role.
    static QString text(const QString &name);
    // The font to draw text(name) with at the given size.
    static QFont fontFor(const QString &name, qreal size);

    // The glyph drawn centred in a square image of the given size (logical pixels).
    static QPixmap pixmap(const QString &name, const QSize &size, const QColor &color,
                          const QColor &background = Qt::transparent, qreal borderWidth = 0,
                          const QColor &borderColor = Qt::transparent);
    static QIcon icon(const QString &name, const QSize &size, const QColor &color);
};

} // namespace platform
