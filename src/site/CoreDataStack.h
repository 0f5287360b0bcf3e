#pragma once

#include "site/ManagedRecord.h"

#include <QHash>
#include <QString>

#include <memory>

namespace platform {
class AppPaths;
class UserDefaults;
} // namespace platform

// The local store of the signed-in site and user: one SQLite file "DataModel.sqlite" in
// the app's private folder, opened on first use (made by the first save that writes
// something, so reading a missing store writes nothing) and shared by every CoreDataStack of the
// process that names the same folder. Records stay in memory between saves; every caller
// gets the same record object for an entity until the store is closed.
//
// A store that cannot be opened, is damaged or comes from a newer version is moved aside
// as "DataModel.sqlite.corrupt-<time>" and the app goes on with an empty store; a failed
// save is logged and leaves the changes pending. Only the main thread uses the store.
class CoreDataStack {
public:
    static constexpr int schemaVersion = 1;

    // The store in the private folder of platform::Services::current().paths.
    CoreDataStack();
    explicit CoreDataStack(const platform::AppPaths &paths);

    static QString storeFileName() { return QStringLiteral("DataModel.sqlite"); }
    QString storePath() const { return path_; }

    // The first record of the entity ("UserInfo", "UserDetails"), or a new empty one that
    // the next saveContext() writes. Null for an entity the model does not have.
    std::shared_ptr<ManagedRecord> fetchOrCreate(const QString &entityName);
    template <typename Record>
    std::shared_ptr<Record> fetchOrCreate()
    {
        return std::dynamic_pointer_cast<Record>(fetchOrCreate(Record::entity()));
    }

    // Writes pending changes in one transaction; does nothing when there are none. False
    // when the changes could not be written (they stay pending and are logged).
    bool saveContext();
    bool hasChanges();

    // Removes every record of the entity at the next save; the next fetch creates a fresh one.
    void deleteAll(const QString &entityName);

    // Copies the settings of old versions ("URL", "isLoggedIn", ...) into the records once:
    // only while "URL" holds a text, which is removed after the copy has been saved.
    void migrateLegacyDefaults(platform::UserDefaults &defaults);

    // The last resort when the store cannot be written: closes it and removes its files, so
    // that the next use starts from an empty store. False when a file stays behind.
    bool removeStore();

    // Closes every open store without saving, as the end of the process does; the next
    // use opens the file again.
    static void closeAll();

private:
    struct Container;
    static QHash<QString, std::shared_ptr<Container>> &containers();
    Container &container();

    QString path_;
};
