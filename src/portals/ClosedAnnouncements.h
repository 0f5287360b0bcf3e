#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The banners a customer has closed, kept in the user defaults so that a closed banner
// stays closed after a restart. Ids are only unique within one site, so each id is kept
// with the site it was closed on: closing banner 12 on one site leaves banner 12 of
// another site alone.
class ClosedAnnouncements {
public:
    ClosedAnnouncements() = delete;

    static QString defaultsKey() { return QStringLiteral("AnnouncementRemovedViewsID"); }

    // The ids closed on the site, in the order they were closed.
    static QList<qint64> ids(const QString &site);
    // Appends the id for the site (an id already closed there is not added twice).
    static void add(const QString &site, qint64 id);
};
