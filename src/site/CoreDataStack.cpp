#include "site/CoreDataStack.h"

#include "site/AppLog.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace {

using RecordFactory = std::function<std::shared_ptr<ManagedRecord>()>;

// The entities of the model, by name.
const std::map<QString, RecordFactory> &model()
{
    static const std::map<QString, RecordFactory> entities = {
        {UserInfo::entity(), [] { return std::make_shared<UserInfo>(); }},
        {UserDetails::entity(), [] { return std::make_shared<UserDetails>(); }},
    };
    return entities;
}

// Schema steps: step i brings a file from version i to version i + 1. Each runs in one
// transaction together with the new version number, so a file is never left half-migrated.
// A step is fixed SQL of its time: later model changes add steps, they never edit old ones.
const QList<QStringList> &schemaSteps()
{
    static const QList<QStringList> steps = {
        {
            QStringLiteral("CREATE TABLE UserInfo (id INTEGER PRIMARY KEY, addonVersion TEXT, header BLOB, "
                           "isLoggedIn INTEGER NOT NULL DEFAULT 0, isSSO INTEGER NOT NULL DEFAULT 0, "
                           "jira_version TEXT, sSOLoginURL TEXT, url TEXT, userName TEXT)"),
            QStringLiteral("CREATE TABLE UserDetails (id INTEGER PRIMARY KEY, accountId TEXT, "
                           "agentForPortal INTEGER NOT NULL DEFAULT 0, canAdministerJIRA INTEGER NOT NULL DEFAULT 0, "
                           "isNotificationEnabled INTEGER NOT NULL DEFAULT 0, isUserAdmin INTEGER NOT NULL DEFAULT 0, "
                           "profileImage TEXT, switchIsOn INTEGER NOT NULL DEFAULT 0, userInfodisplayName TEXT, "
                           "userInfoemail TEXT, userInfokey TEXT, userInfouserNames TEXT)"),
        },
    };
    Q_ASSERT(steps.size() == CoreDataStack::schemaVersion);
    return steps;
}

QStringList attributeNames(const ManagedRecord &record)
{
    QStringList names;
    const auto attributes = record.attributes();
    for (const auto &attribute : attributes)
        names << attribute.name;
    return names;
}

QString storePathIn(const platform::AppPaths &paths)
{
    return QDir(paths.privateDataDir()).filePath(CoreDataStack::storeFileName());
}

QDateTime now()
{
    if (auto *clock = platform::Services::current().clock)
        return clock->now();
    return QDateTime::currentDateTimeUtc();
}

} // namespace

struct CoreDataStack::Container {
    struct Entry {
        std::shared_ptr<ManagedRecord> record;
        qint64 rowId = -1;      // -1: inserted, not yet written
        QVariantList saved;     // the values last written or read
    };

    QString path;
    QString connection;
    bool persistent = false;
    // No file yet: it is made with the first save that has something to write, so a start
    // that only reads leaves nothing behind (and costs no write).
    bool awaitingFile = false;
    std::map<QString, std::vector<Entry>> objects;
    std::vector<std::pair<QString, qint64>> deleted;

    explicit Container(QString file) : path(std::move(file))
    {
        static int serial = 0;
        connection = QStringLiteral("kelvaron-store-%1").arg(++serial);
        awaitingFile = !QFile::exists(path);
        if (!awaitingFile)
            open();
    }

    ~Container() { closeConnection(); }

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    void closeConnection()
    {
        if (!QSqlDatabase::contains(connection))
            return;
        {
            QSqlDatabase database = db();
            database.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    void open()
    {
        QString error;
        if (tryOpen(&error))
            return;
        closeConnection();
        objects.clear();
        const QString aside = moveAside();
        qCWarning(lcAppStore).noquote() << "The local store" << path << "could not be opened (" << error
                                        << "); it was moved to" << (aside.isEmpty() ? QStringLiteral("(nowhere)") : aside)
                                        << "and an empty store is used";
        if (!aside.isEmpty() && tryOpen(&error))
            return;
        closeConnection();
        objects.clear();
        qCWarning(lcAppStore).noquote() << "The local store" << path << "cannot be created (" << error
                                        << "); changes are kept for this run only";
    }

    bool tryOpen(QString *error)
    {
        persistent = false;
        if (!platform::AppPaths::ensurePrivateDir(QFileInfo(path).absolutePath())) {
            *error = QStringLiteral("the folder cannot be created");
            return false;
        }
        // Created owner-only before SQLite opens it; its journals take the same mode.
        if (!QFile::exists(path) && !platform::AppPaths::writePrivateFile(path, {})) {
            *error = QStringLiteral("the file cannot be created");
            return false;
        }
        platform::AppPaths::restrictFile(path);

        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(path);
        if (!database.open()) {
            *error = database.lastError().text();
            return false;
        }
        {
            QSqlQuery check(database);
            if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
                *error = check.lastError().text();
                return false;
            }
            if (check.value(0).toString() != u"ok") {
                *error = QStringLiteral("damaged: ") + check.value(0).toString();
                return false;
            }
        }
        if (!migrate(database, error) || !load(database, error))
            return false;
        persistent = true;
        return true;
    }

    static bool migrate(QSqlDatabase &database, QString *error)
    {
        int version = 0;
        {
            QSqlQuery query(database);
            if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
                *error = query.lastError().text();
                return false;
            }
            version = query.value(0).toInt();
        }
        if (version > CoreDataStack::schemaVersion) {
            *error = QStringLiteral("schema version %1 is newer than %2").arg(version).arg(CoreDataStack::schemaVersion);
            return false;
        }
        const auto &steps = schemaSteps();
        for (; version < CoreDataStack::schemaVersion; ++version) {
            if (!database.transaction()) {
                *error = database.lastError().text();
                return false;
            }
            QSqlQuery query(database);
            bool ok = true;
            for (const QString &statement : steps.at(version)) {
                if (!query.exec(statement)) {
                    ok = false;
                    break;
                }
            }
            // A pragma takes no bound values; the number is ours.
            if (ok)
                ok = query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
            if (!ok || !database.commit()) {
                *error = QStringLiteral("migration to version %1 failed: %2")
                             .arg(version + 1)
                             .arg(query.lastError().isValid() ? query.lastError().text() : database.lastError().text());
                query.finish();
                database.rollback();
                return false;
            }
        }
        return true;
    }

    bool load(QSqlDatabase &database, QString *error)
    {
        objects.clear();
        deleted.clear();
        for (const auto &[entity, factory] : model()) {
            const QStringList names = attributeNames(*factory());
            QSqlQuery query(database);
            query.setForwardOnly(true);
            if (!query.exec(QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id").arg(names.join(u", "), entity))) {
                *error = query.lastError().text();
                return false;
            }
            auto &entries = objects[entity];
            while (query.next()) {
                QVariantList values;
                for (int i = 0; i < names.size(); ++i)
                    values << (query.isNull(i + 1) ? QVariant() : query.value(i + 1));
                Entry entry;
                entry.record = factory();
                entry.record->setAttributeValues(values);
                entry.rowId = query.value(0).toLongLong();
                entry.saved = entry.record->attributeValues();
                entries.push_back(std::move(entry));
            }
        }
        return true;
    }

    // Renames the file (and its journals) out of the way; the new name, or empty when it stays.
    QString moveAside()
    {
        if (!QFile::exists(path))
            return path;  // nothing in the way
        const QString stamp = now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        QString aside = path + QStringLiteral(".corrupt-") + stamp;
        for (int n = 1; QFile::exists(aside); ++n)
            aside = path + QStringLiteral(".corrupt-") + stamp + QStringLiteral("-%1").arg(n);
        if (!QFile::rename(path, aside))
            return {};
        for (const QString &suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            if (QFile::exists(path + suffix))
                QFile::rename(path + suffix, aside + suffix);
        return aside;
    }

    bool hasChanges() const
    {
        if (!deleted.empty())
            return true;
        for (const auto &[entity, entries] : objects)
            for (const auto &entry : entries)
                if (entry.rowId < 0 || entry.record->attributeValues() != entry.saved)
                    return true;
        return false;
    }

    // Makes the file the first save needs; the records handed out so far stay the ones kept.
    void createFile()
    {
        awaitingFile = false;
        auto kept = std::move(objects);
        open();
        for (auto &[entity, entries] : kept)
            if (objects[entity].empty())
                objects[entity] = std::move(entries);
    }

    bool save()
    {
        if (!hasChanges())
            return true;
        if (awaitingFile)
            createFile();
        if (!persistent) {
            qCWarning(lcAppStore) << "The local store is not available; changes are not saved";
            return false;
        }
        QSqlDatabase database = db();
        if (!database.transaction()) {
            qCWarning(lcAppStore).noquote() << "Saving the local store failed:" << database.lastError().text();
            return false;
        }
        struct Written {
            Entry *entry;
            qint64 rowId;
            QVariantList values;
        };
        std::vector<Written> written;
        QString failure;
        {
            QSqlQuery query(database);
            for (const auto &[entity, rowId] : deleted) {
                query.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(entity));
                query.addBindValue(rowId);
                if (!query.exec()) {
                    failure = query.lastError().text();
                    break;
                }
            }
            for (auto &[entity, entries] : objects) {
                if (!failure.isEmpty())
                    break;
                for (auto &entry : entries) {
                    const QVariantList values = entry.record->attributeValues();
                    if (entry.rowId >= 0 && values == entry.saved)
                        continue;
                    const QStringList names = attributeNames(*entry.record);
                    if (entry.rowId < 0) {
                        QStringList marks;
                        for (int i = 0; i < names.size(); ++i)
                            marks << QStringLiteral("?");
                        query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(entity, names.join(u", "), marks.join(u", ")));
                    } else {
                        query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?")
                                          .arg(entity, names.join(u" = ?, ")));
                    }
                    for (const QVariant &value : values)
                        query.addBindValue(value);
                    if (entry.rowId >= 0)
                        query.addBindValue(entry.rowId);
                    if (!query.exec()) {
                        failure = query.lastError().text();
                        break;
                    }
                    const qint64 rowId = entry.rowId >= 0 ? entry.rowId : query.lastInsertId().toLongLong();
                    written.push_back({&entry, rowId, values});
                }
            }
        }
        if (failure.isEmpty() && !database.commit())
            failure = database.lastError().text();
        if (!failure.isEmpty()) {
            database.rollback();
            qCWarning(lcAppStore).noquote() << "Saving the local store failed; the changes stay pending:" << failure;
            return false;
        }
        for (auto &w : written) {
            w.entry->rowId = w.rowId;
            w.entry->saved = std::move(w.values);
        }
        deleted.clear();
        return true;
    }
};

// One container per store file for the whole process, as long as it is not closed. Never
// destroyed with the other statics: a process that ends by exit() from inside a library (the
// web engine does without OpenGL) runs static destructors after Qt's SQL registry is gone,
// and closing a connection then would crash. What was saved is in the file already; the
// application's post routine closes everything on a normal end.
QHash<QString, std::shared_ptr<CoreDataStack::Container>> &CoreDataStack::containers()
{
    static auto *open = new QHash<QString, std::shared_ptr<Container>>;
    return *open;
}

CoreDataStack::CoreDataStack()
{
    if (auto *paths = platform::Services::current().paths)
        path_ = storePathIn(*paths);
    else
        path_ = storePathIn(platform::AppPaths());
}

CoreDataStack::CoreDataStack(const platform::AppPaths &paths) : path_(storePathIn(paths)) {}

CoreDataStack::Container &CoreDataStack::container()
{
    auto &open = containers();
    auto found = open.find(path_);
    if (found == open.end()) {
        // Connections must be gone before Qt's SQL plugins are unloaded at exit.
        static const bool closesAtExit = [] {
            qAddPostRoutine(&CoreDataStack::closeAll);
            return true;
        }();
        Q_UNUSED(closesAtExit);
        found = open.insert(path_, std::make_shared<Container>(path_));
    }
    return **found;
}

std::shared_ptr<ManagedRecord> CoreDataStack::fetchOrCreate(const QString &entityName)
{
    Container &store = container();
    const auto entity = model().find(entityName);
    if (entity == model().end())
        return nullptr;
    auto &entries = store.objects[entityName];
    if (!entries.empty())
        return entries.front().record;
    Container::Entry entry;
    entry.record = entity->second();
    entries.push_back(entry);
    return entry.record;
}

bool CoreDataStack::saveContext() { return container().save(); }

bool CoreDataStack::hasChanges() { return container().hasChanges(); }

void CoreDataStack::deleteAll(const QString &entityName)
{
    Container &store = container();
    const auto found = store.objects.find(entityName);
    if (found == store.objects.end())
        return;
    for (const auto &entry : found->second)
        if (entry.rowId >= 0)
            store.deleted.emplace_back(entityName, entry.rowId);
    found->second.clear();
}

void CoreDataStack::migrateLegacyDefaults(platform::UserDefaults &defaults)
{
    const std::optional<QString> url = defaults.string(QStringLiteral("URL"));
    if (!url)
        return;
    const auto info = fetchOrCreate<UserInfo>();
    const auto details = fetchOrCreate<UserDetails>();
    if (!info || !details)
        return;
    info->url = *url;
    info->isLoggedIn = defaults.boolValue(QStringLiteral("isLoggedIn"));
    info->isSSO = defaults.boolValue(QStringLiteral("isSSO"));
    if (const auto userName = defaults.string(QStringLiteral("userName")))
        info->userName = *userName;
    if (const auto version = defaults.string(QStringLiteral("Jira-version")))
        info->jira_version = *version;
    if (const auto ssoLogin = defaults.string(QStringLiteral("SSOLoginURL")))
        info->sSOLoginURL = *ssoLogin;
    details->switchIsOn = defaults.boolValue(QStringLiteral("switchIsOn"));
    details->isNotificationEnabled = defaults.boolValue(QStringLiteral("isNotificationEnabled"));
    // "URL" goes only once the copy is on disk; otherwise the next launch copies again.
    if (saveContext())
        defaults.remove(QStringLiteral("URL"));
}

void CoreDataStack::closeAll() { containers().clear(); }

bool CoreDataStack::removeStore()
{
    containers().remove(path_);
    bool removed = true;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QString file = path_ + suffix;
        if (QFile::exists(file) && !QFile::remove(file)) {
            qCWarning(lcAppStore).noquote() << "Could not remove" << QFileInfo(file).fileName();
            removed = false;
        }
    }
    return removed;
}
