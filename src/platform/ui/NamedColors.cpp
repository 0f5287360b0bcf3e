#include "platform/ui/NamedColors.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcLook, "kelvaron.ui.look")

struct Entry {
    const char16_t *name;
    QRgb argb;
};

// The palette of the product. Brand colours first, then texts, then states.
constexpr Entry kColors[] = {
    {u"MainColor", 0xFF1D5FA8},                    // brand blue: bars, tints, borders of fields
    {u"SecondaryColor", 0xFF2B8FD6},               // accents, check marks, floating button
    {u"HeaderTextColor", 0xFF0E2A47},              // titles of bars, indicators
    {u"TitleTextColor", 0xFF172B4D},               // row and field titles
    {u"DescriptionTextColor", 0xFF6B778C},         // secondary texts
    {u"CreateTitleColor", 0xFF253858},             // titles of form fields
    {u"CommentTextColor", 0xFF42526E},             // comment bodies
    {u"LinkColor", 0xFF0065FF},                    // tappable texts
    {u"AlertBackColor", 0xFF5E4DB2},               // text on announcement banners
    {u"AlertWarningBackColor", 0xFFFFF7D6},        // background of announcement banners
    {u"TableCellsSelectionColor", 0xFFDEEBFF},     // a marked row on tablets
    {u"DetailSelectedSegmentColor", 0xFF1D5FA8},   // selected segment of the details screen
    {u"ResolvedTextInActivityColor", 0xFF216E4E},  // status change to resolved
    {u"ApprovedTextColor", 0xFF216E4E},
    {u"RejectedTextColor", 0xFFAE2E24},
    {u"SlaBreachedBack", 0xFFC9372C},
    {u"SlaPauseBackground", 0xFFF5A623},
    {u"Sla30MinutebeforeBreachingBack", 0xFFE2740F},
    {u"ShareLinkTextColor", 0xFFFFFFFF},
    {u"ShareLinkBackColor", 0xFF2B8FD6},
    {u"MoreActionTextColor", 0xFF42526E},
    {u"MoreActionBackColor", 0xFFEBECF0},
    {u"unselectedChackBox", 0xFFA5ADBA},
};

const QHash<QString, QColor> &table()
{
    static const QHash<QString, QColor> t = [] {
        QHash<QString, QColor> h;
        for (const Entry &e : kColors)
            h.insert(QString::fromUtf16(e.name), QColor::fromRgba(e.argb));
        return h;
    }();
    return t;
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

QStringList NamedColors::names()
{
    QStringList out;
    for (const Entry &e : kColors)
        out << QString::fromUtf16(e.name);
    return out;
}

} // namespace platform
