#include "platform/ui/NamedColors.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include "platform/ui/NamedColorsNotifier.h"

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcLook, "kelvaron.ui.look")

struct Entry {
    const char16_t *name;
    QRgb argb;
};

// The palette of the product. Brand colours first, then texts, then states.
constexpr Entry kColors[] = {
    {u"MainColor", 0xFF1F5CC8},                    // brand blue: buttons, tints, borders of fields
    {u"SecondaryColor", 0xFF13A3B5},               // accents, check marks, floating button
    {u"HeaderTextColor", 0xFF0F2344},              // titles of bars, headings, indicators
    {u"TitleTextColor", 0xFF172B4D},               // row and field titles, placeholders
    {u"DescriptionTextColor", 0xFF5E6C84},         // secondary texts
    {u"CreateTitleColor", 0xFF253858},             // titles of form fields
    {u"CommentTextColor", 0xFF42526E},             // comment bodies
    {u"LinkColor", 0xFF1F5CC8},                    // tappable texts
    {u"AlertBackColor", 0xFFC9372C},               // what went wrong: error lines, banner texts, destructive actions
    {u"AlertWarningBackColor", 0xFFFFF4D6},        // ground of warnings and announcement banners
    {u"TableCellsSelectionColor", 0xFFE3ECFB},     // a marked row
    {u"DetailSelectedSegmentColor", 0xFF1F5CC8},   // selected segment of the details screen
    {u"ResolvedTextInActivityColor", 0xFF1F845A},  // status change to resolved, link rows
    {u"ApprovedTextColor", 0xFF1F845A},
    {u"RejectedTextColor", 0xFFAE2E24},
    {u"SlaBreachedBack", 0xFFC9372C},
    {u"SlaPauseBackground", 0xFFF5A623},
    {u"Sla30MinutebeforeBreachingBack", 0xFFE2740F},
    {u"ShareLinkTextColor", 0xFFFFFFFF},
    {u"ShareLinkBackColor", 0xFF13A3B5},
    {u"MoreActionTextColor", 0xFF42526E},
    {u"MoreActionBackColor", 0xFFEBECF0},
    {u"unselectedChackBox", 0xFFA5ADBA},
    // The grounds and lines of the app's own style.
    {u"ScreenBackgroundColor", 0xFFF4F6FA},        // behind cards and lists
    {u"SurfaceColor", 0xFFFFFFFF},                 // cards, fields, bars
    {u"SeparatorColor", 0xFFE1E5EC},               // hairlines between rows and bars
    {u"ListSeparatorColor", 0x66C0C0C0},           // hairlines between the rows of pick lists and sheets: light grey at 40 %
    {u"UnselectedTabColor", 0xFF555555},           // the platform's dark grey of unselected tabs
    {u"ChoiceIconColor", 0xFF555555},              // the icons of a list of choices: dark grey
    {u"LightGreyColor", 0xFFAAAAAA},               // what cannot be used now, and underlines of small panels
};

const QHash<QString, QColor> &builtIn()
{
    static const QHash<QString, QColor> t = [] {
        QHash<QString, QColor> h;
        for (const Entry &e : kColors)
            h.insert(QString::fromUtf16(e.name), QColor::fromRgba(e.argb));
        return h;
    }();
    return t;
}

QHash<QString, QColor> &table()
{
    static QHash<QString, QColor> t = builtIn();
    return t;
}

NamedColorsNotifier &notifierObject()
{
    static NamedColorsNotifier n;
    return n;
}
} // namespace

QColor NamedColors::color(const QString &name)
{
    const auto it = table().constFind(name);
    if (it != table().constEnd())
        return *it;
    static QSet<QString> warned;
    if (!warned.contains(name)) {
        warned.insert(name);
        qCWarning(lcLook) << "no named colour" << name;
    }
    return {};
}

bool NamedColors::contains(const QString &name) { return table().contains(name); }

QColor NamedColors::defaultColor(const QString &name) { return builtIn().value(name); }

void NamedColors::setColor(const QString &name, const QColor &color)
{
    if (!builtIn().contains(name)) {
        qCWarning(lcLook) << "no named colour" << name << "to change";
        return;
    }
    const QColor next = color.isValid() ? color : builtIn().value(name);
    if (table().value(name) == next)
        return;
    table().insert(name, next);
    emit notifierObject().changed();
}

void NamedColors::resetColors()
{
    if (table() == builtIn())
        return;
    table() = builtIn();
    emit notifierObject().changed();
}

NamedColorsNotifier *NamedColors::notifier() { return &notifierObject(); }

QStringList NamedColors::names()
{
    QStringList out;
    for (const Entry &e : kColors)
        out << QString::fromUtf16(e.name);
    return out;
}

} // namespace platform
