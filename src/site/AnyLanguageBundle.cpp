/*
 * Looks up texts in JSON string tables, reading each file once and keeping the result in a
 * process-wide cache keyed by file path. localizedString() asks text(), which asks table(), which
 * fills the cache through readTable() on first use. Loaded tables are const and held by shared
 * pointers, so lookups in them need no lock.
 */
#include "site/AnyLanguageBundle.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Lookups may come from any thread; the cache is the only shared state they touch.
QMutex &cacheMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, std::shared_ptr<const AnyLanguageBundle::Table>> &cache()
{
    static QHash<QString, std::shared_ptr<const AnyLanguageBundle::Table>> c;
    return c;
}

std::shared_ptr<const AnyLanguageBundle::Table> readTable(const QString &file)
{
    auto table = std::make_shared<AnyLanguageBundle::Table>();
    QFile f(file);
    // A file that cannot be opened gives an empty table, not null; text() relies on this, and the
    // empty result is cached like a read one.
    if (!f.open(QIODevice::ReadOnly))
        return table;
    const QJsonObject object = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Values that are not strings are left out, so their keys count as missing.
        if (it.value().isString())
            table->insert(it.key(), it.value().toString());
    }
    return table;
}

} // namespace

AnyLanguageBundle::AnyLanguageBundle(QString path) : path_(std::move(path)) {}

bool AnyLanguageBundle::isValid() const { return !path_.isEmpty() && QDir(path_).exists(); }

std::shared_ptr<const AnyLanguageBundle::Table> AnyLanguageBundle::table(const QString &name) const
{
    const QString file = path_ + u'/' + (name.isEmpty() ? defaultTableName() : name) + QStringLiteral(".json");
    QMutexLocker lock(&cacheMutex());
    // slot refers into the hash, so the lock is held until the pointer has been copied out.
    auto &slot = cache()[file];
    if (!slot)
        slot = readTable(file);
    return slot;
}

std::optional<QString> AnyLanguageBundle::text(const QString &key, const QString &tableName) const
{
    const auto t = table(tableName);
    const auto it = t->constFind(key);
    if (it == t->constEnd())
        return std::nullopt;
    return *it;
}

QString AnyLanguageBundle::localizedString(const QString &key, const std::optional<QString> &value,
                                           const QString &tableName) const
{
    // A key present with an empty text returns that empty text; the fallback is for missing keys.
    if (auto found = text(key, tableName))
        return *found;
    return value && !value->isEmpty() ? *value : key;
}
