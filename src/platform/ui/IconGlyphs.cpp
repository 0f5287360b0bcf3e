#include "platform/ui/IconGlyphs.h"

#include "platform/ui/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcIcons, "kelvaron.ui.icons")

struct Glyph {
    const char16_t *name;
    char32_t code;      // Fork Awesome
    char32_t fallback;  // a Unicode symbol most sans fonts carry
};

constexpr Glyph kGlyphs[] = {
    {u"description", 0xF05A, 0x24D8},          // info circle
    {u"open-list", 0xF078, 0x25BE},            // chevron down
    {u"initial-accessory", 0xF078, 0x25BE},
    {u"chip-field-accessory", 0xF067, u'+'},
    {u"accessory", 0xF054, 0x203A},            // chevron right
    {u"open", 0xF107, 0x25BE},
    {u"clear", 0xF057, 0x2715},                // times circle
    {u"remove", 0xF00D, 0x00D7},
    {u"delete", 0xF1F8, 0x00D7},
    {u"add", 0xF067, u'+'},
    {u"add-comment", 0xF0E5, 0x270E},
    {u"request-actions", 0xF142, 0x22EE},      // vertical ellipsis
    {u"done", 0xF00C, 0x2713},
    {u"check", 0xF00C, 0x2713},
    {u"check-mark", 0xF00C, 0x2713},
    {u"success", 0xF00C, 0x2713},
    {u"met", 0xF00C, 0x2713},
    {u"uploaded", 0xF00C, 0x2713},
    {u"failure", 0xF071, u'!'},
    {u"upload-failed", 0xF071, u'!'},
    {u"breached", 0xF071, u'!'},
    {u"checked", 0xF14A, 0x2611},              // ticked box
    {u"ticked-box", 0xF14A, 0x2611},
    {u"check-on", 0xF14A, 0x2611},
    {u"chosen-multiple", 0xF14A, 0x2611},
    {u"multiple-choice", 0xF14A, 0x2611},
    {u"unchecked", 0xF096, 0x2610},            // empty box
    {u"unticked-box", 0xF096, 0x2610},
    {u"check-box", 0xF096, 0x2610},
    {u"check-off", 0xF096, 0x2610},
    {u"not-chosen-multiple", 0xF096, 0x2610},
    {u"radio-on", 0xF192, 0x25C9},             // dot in circle
    {u"chosen-single", 0xF192, 0x25C9},
    {u"single-choice", 0xF192, 0x25C9},
    {u"chosen", 0xF192, 0x25C9},
    {u"radio-off", 0xF10C, 0x25CB},            // empty circle
    {u"not-chosen-single", 0xF10C, 0x25CB},
    {u"not-chosen", 0xF10C, 0x25CB},
    {u"mode", 0xF0C9, 0x2630},
    {u"table-mode", 0xF0CE, 0x25A6},
    {u"autocomplete-mode", 0xF002, 0x2315},
    {u"private-request", 0xF023, 0x26BF},      // lock
    {u"password", 0xF023, 0x26BF},
    {u"organisation", 0xF0E8, 0x2302},
    {u"e-mail", 0xF0E0, 0x2709},
    {u"e-mail-outline", 0xF003, 0x2709},      // envelope outline
    {u"text-masked", 0xF070, 0x25CF},          // eye slash
    {u"update-available", 0xF01B, 0x2191},     // arrow up in a circle
    {u"masked-password", 0xF070, 0x25CF},
    {u"text-visible", 0xF06E, 0x25CE},         // eye
    {u"record", 0xF130, 0x25CF},               // microphone
    {u"idle", 0xF130, 0x25CF},
    {u"recording", 0xF111, 0x25CF},
    {u"recording-pause", 0xF04C, 0x23F8},
    {u"stop", 0xF04D, 0x25A0},
    {u"play", 0xF04B, 0x25B6},
    {u"play-symbol", 0xF04B, 0x25B6},
    {u"paused", 0xF04B, 0x25B6},
    {u"sla-paused", 0xF04C, 0x23F8},          // an SLA whose clock stands still
    {u"playing", 0xF04C, 0x23F8},
    {u"playback-pause", 0xF04C, 0x23F8},
    {u"subscribe", 0xF0F3, 0x266A},            // bell
    {u"unsubscribe", 0xF1F6, 0x266A},
    {u"share", 0xF1E0, 0x21AA},
    {u"transition", 0xF0EC, 0x21C4},
    {u"edit", 0xF040, 0x270E},                 // pencil
    {u"document", 0xF15B, 0x25A4},
    {u"qr-code", 0xF029, 0x25A6},
    {u"camera", 0xF030, 0x25C9},
    {u"picture", 0xF03E, 0x25A3},
    {u"attachment", 0xF0C6, u'+'},             // paper clip
};

struct IconGlyphsState {
    QString path;
    bool tried = false;
    QString family;
};

IconGlyphsState &iconGlyphsState()
{
    static IconGlyphsState s;
    return s;
}

void ensureLoaded()
{
    IconGlyphsState &s = iconGlyphsState();
    if (s.tried)
        return;
    s.tried = true;
    const QString path = s.path.isEmpty() ? IconGlyphs::defaultFontPath() : s.path;
    if (!QFile::exists(path)) {
        qCWarning(lcIcons) << "icon font not found at" << path << "- using fallback symbols";
        return;
    }
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        qCWarning(lcIcons) << "icon font could not be loaded from" << path;
        return;
    }
    s.family = families.first();
}

const Glyph *find(const QString &name)
{
    static const QHash<QString, const Glyph *> index = [] {
        QHash<QString, const Glyph *> h;
        for (const Glyph &g : kGlyphs)
            h.insert(QString::fromUtf16(g.name), &g);
        return h;
    }();
    return index.value(name, nullptr);
}

QString fromCodePoint(char32_t c) { return QString::fromUcs4(&c, 1); }
} // namespace

QString IconGlyphs::defaultFontPath()
{
    return QStringLiteral("/usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf");
}

void IconGlyphs::setFontPath(const QString &path)
{
    IconGlyphsState &s = iconGlyphsState();
    s.path = path;
    s.tried = false;
    s.family.clear();
}

bool IconGlyphs::available()
{
    ensureLoaded();
    return !iconGlyphsState().family.isEmpty();
}

QString IconGlyphs::family()
{
    ensureLoaded();
    return iconGlyphsState().family;
}

QFont IconGlyphs::font(qreal size)
{
    ensureLoaded();
    QFont f = iconGlyphsState().family.isEmpty() ? Fonts::systemFont(size) : QFont(iconGlyphsState().family);
    f.setPixelSize(qMax(1, qRound(size)));
    return f;
}

bool IconGlyphs::contains(const QString &name) { return find(name) != nullptr; }

QStringList IconGlyphs::names()
{
    QStringList out;
    for (const Glyph &g : kGlyphs)
        out << QString::fromUtf16(g.name);
    return out;
}

char32_t IconGlyphs::codePoint(const QString &name)
{
    const Glyph *g = find(name);
    return g ? g->code : 0;
}

QString IconGlyphs::text(const QString &name)
{
    const Glyph *g = find(name);
    if (!g)
        return {};
    return fromCodePoint(available() ? g->code : g->fallback);
}

QFont IconGlyphs::fontFor(const QString &name, qreal size)
{
    Q_UNUSED(name)
    return font(size);
}

QPixmap IconGlyphs::pixmap(const QString &name, const QSize &size, const QColor &color, const QColor &background,
                           qreal borderWidth, const QColor &borderColor)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(background.isValid() ? background : QColor(Qt::transparent));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (borderWidth > 0 && borderColor.alpha() > 0) {
        p.setPen(QPen(borderColor, borderWidth));
        p.drawRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                                                 -borderWidth / 2));
    }
    // The glyph takes most of the square, like the icon font's own image helper.
    p.setFont(fontFor(name, qMin(size.width(), size.height()) * 0.8));
    p.setPen(color);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text(name));
    return pm;
}

QIcon IconGlyphs::icon(const QString &name, const QSize &size, const QColor &color)
{
    return QIcon(pixmap(name, size, color));
}

} // namespace platform
