#include "portals/ClosedAnnouncements.h"

#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"

#include <QVariantMap>

namespace {

const QString kSite = QStringLiteral("site");
const QString kId = QStringLiteral("id");

// Entries of another shape (hand-edited or from elsewhere) are passed over, not trusted.
std::optional<qint64> idOf(const QVariantMap &entry, const QString &site)
{
    if (entry.value(kSite).toString() != site)
        return std::nullopt;
    bool ok = false;
    const qint64 id = entry.value(kId).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

QList<qint64> ClosedAnnouncements::ids(const QString &site)
{
    QList<qint64> out;
    platform::UserDefaults *defaults = platform::Services::current().defaults;
    if (!defaults)
        return out;
    for (const QVariantMap &entry : defaults->mapList(defaultsKey()))
        if (const std::optional<qint64> id = idOf(entry, site))
            out.append(*id);
    return out;
}

void ClosedAnnouncements::add(const QString &site, qint64 id)
{
    platform::UserDefaults *defaults = platform::Services::current().defaults;
    if (!defaults)
        return;
    QList<QVariantMap> entries = defaults->mapList(defaultsKey());
    for (const QVariantMap &entry : std::as_const(entries))
        if (idOf(entry, site) == id)
            return;
    entries.append(QVariantMap{{kSite, site}, {kId, id}});
    defaults->setMapList(defaultsKey(), entries);
}
