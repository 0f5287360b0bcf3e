#include "platform/ui/Fonts.h"

#include "platform/ui/FontWarmUp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QResource>
#include <QScreen>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcFonts, "kelvaron.ui.fonts")

const QString kUsageKey = QStringLiteral("NSCTFontUIUsageAttribute");

struct Face {
    const char16_t *name;
    const char16_t *file;
    QFont::Weight weight;
    bool italic;
};

constexpr Face kFaces[] = {
    {u"Montserrat-Regular", u":/fonts/Montserrat-Regular.ttf", QFont::Normal, false},
    {u"Montserrat-Bold", u":/fonts/Montserrat-Bold.ttf", QFont::Bold, false},
    {u"Montserrat-Italic", u":/fonts/Montserrat-Italic.ttf", QFont::Normal, true},
    {u"Montserrat-Medium", u":/fonts/Montserrat-Medium.ttf", QFont::Medium, false},
    {u"Montserrat-SemiBold", u":/fonts/Montserrat-SemiBold.ttf", QFont::DemiBold, false},
};

struct FontsState {
    bool registered = false;
    bool haveFaces = false;
    bool overridden = false;
    QString family;
};

FontsState &fontsState()
{
    static FontsState s;
    return s;
}

int registerFace(const QString &path)
{
    // Loading by name copies the whole file onto the heap; an uncompressed resource is
    // handed over where it lies, in the program's image, which stays mapped for the run.
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.size() > 0)
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
    return QFontDatabase::addApplicationFont(path);
}

void ensureRegistered()
{
    // The start registers the faces on the warm-up thread: its state is read once that is done.
    FontWarmUp::wait();
    FontsState &s = fontsState();
    if (s.registered)
        return;
    s.registered = true;
    int loaded = 0;
    for (const Face &f : kFaces) {
        const int id = registerFace(QString::fromUtf16(f.file));
        if (id < 0) {
            qCWarning(lcFonts) << "cannot register" << QString::fromUtf16(f.file);
            continue;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty() && s.family.isEmpty())
            s.family = families.first();
        ++loaded;
    }
    s.haveFaces = loaded > 0 && !s.family.isEmpty();
    if (!s.haveFaces)
        s.family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

const Face *faceByName(const QString &name)
{
    for (const Face &f : kFaces)
        if (name == QString::fromUtf16(f.name))
            return &f;
    return nullptr;
}

// Faces of the phone platform that a Debian machine carries under another name, as metric
// twins: the serif option text of the data-feed lists asks for Palatino, which the URW
// base fonts give as P052.
struct StandIn {
    const char16_t *name;
    const char16_t *family;
    QFont::StyleHint hint;
};

constexpr StandIn kStandIns[] = {
    {u"Palatino-Roman", u"P052", QFont::Serif},
};

const StandIn *standInByName(const QString &name)
{
    for (const StandIn &s : kStandIns)
        if (name == QString::fromUtf16(s.name))
            return &s;
    return nullptr;
}

// The system font's size in pixels, as Qt would resolve it, without resolving the font:
// that would load a face the app never draws with, at a cost the first frame pays.
int systemPixelSize(const QFont &base)
{
    if (base.pixelSize() > 0)
        return base.pixelSize();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    const int px = base.pointSizeF() > 0 ? qRound(base.pointSizeF() * dpi / 72.0) : 0;
    return px > 0 ? px : 14;
}

QFont makeFace(const Face &f, qreal size)
{
    ensureRegistered();
    QFont font(fontsState().family);
    font.setWeight(f.weight);
    font.setItalic(f.italic);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
} // namespace

void Fonts::overrideSystemFonts()
{
    FontsState &s = fontsState();
    if (s.overridden)
        return;
    s.overridden = true;
    ensureRegistered();
    QApplication::setFont(makeFace(kFaces[0], systemPixelSize(QApplication::font())));
}

bool Fonts::isOverridden() { return fontsState().overridden; }

QString Fonts::family()
{
    ensureRegistered();
    return fontsState().family;
}

bool Fonts::hasAppFaces()
{
    ensureRegistered();
    return fontsState().haveFaces;
}

QFont Fonts::systemFont(qreal size) { return makeFace(kFaces[0], size); }
QFont Fonts::boldSystemFont(qreal size) { return makeFace(kFaces[1], size); }
QFont Fonts::italicSystemFont(qreal size) { return makeFace(kFaces[2], size); }

QFont Fonts::named(const QString &faceName, qreal size)
{
    if (const Face *f = faceByName(faceName))
        return makeFace(*f, size);
    if (const StandIn *s = standInByName(faceName)) {
        // Without its twin the text keeps a serif face of the system rather than the
        // interface's sans-serif, so it still reads as the option text it is.
        QFont font(QString::fromUtf16(s->family));
        font.setStyleHint(s->hint);
        font.setPixelSize(qMax(1, qRound(size)));
        return font;
    }
    // Names of other faces, e.g. "HelveticaNeue-Light": family, then an optional style.
    const qsizetype dash = faceName.indexOf(u'-');
    QFont font(dash > 0 ? faceName.left(dash) : faceName);
    const QString style = dash > 0 ? faceName.mid(dash + 1) : QString();
    if (style.contains(u"Light"))
        font.setWeight(QFont::Light);
    else if (style.contains(u"Bold"))
        font.setWeight(QFont::Bold);
    else if (style.contains(u"Medium"))
        font.setWeight(QFont::Medium);
    if (style.contains(u"Italic") || style.contains(u"Oblique"))
        font.setItalic(true);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qMax(1, qRound(size)));
    // A face the package does not carry is set in the app's family at its weight, so the
    // interface keeps one typeface.
    FontWarmUp::wait();
    if (!QFontDatabase::hasFamily(font.family())) {
        ensureRegistered();
        font.setFamily(fontsState().family);
    }
    return font;
}

QString Fonts::faceForUsage(const QString &usage)
{
    if (usage == u"CTFontEmphasizedUsage" || usage == u"CTFontBoldUsage")
        return QStringLiteral("Montserrat-Bold");
    if (usage == u"CTFontObliqueUsage")
        return QStringLiteral("Montserrat-Italic");
    if (usage == u"CTFontMediumUsage")
        return QStringLiteral("Montserrat-Medium");
    return QStringLiteral("Montserrat-Regular");
}

QFont Fonts::decode(const QVariantMap &descriptor)
{
    const qreal size = descriptor.value(QStringLiteral("pointSize")).toReal();
    const QVariant usage = descriptor.value(kUsageKey);
    if (usage.typeId() == QMetaType::QString)
        return named(faceForUsage(usage.toString()), size);
    return named(descriptor.value(QStringLiteral("name")).toString(), size);
}

QString Fonts::faceName(const QFont &font)
{
    ensureRegistered();
    if (font.family() != fontsState().family)
        return {};
    for (const Face &f : kFaces)
        if (f.weight == font.weight() && f.italic == font.italic())
            return QString::fromUtf16(f.name);
    return {};
}

} // namespace platform
