#include "FreshPrivateFolder.h"

#include "site/CoreDataStack.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs f on a connection of its own to the file, as another process would see it.
void inspect(const QString &path, const std::function<void(QSqlDatabase &)> &f)
{
    const QString name = QStringLiteral("inspect");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        f(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QVariant scalar(const QString &path, const QString &sql)
{
    QVariant out;
    inspect(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            out = q.value(0);
    });
    return out;
}

void execute(const QString &path, const QStringList &statements)
{
    inspect(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        for (const QString &sql : statements)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    });
}

int rows(const QString &path, const QString &entity)
{
    return scalar(path, QStringLiteral("SELECT count(*) FROM ") + entity).toInt();
}

// SQLite's own count of committed writes, kept in the file header.
quint32 fileChangeCounter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(28);
    return header.size() == 28 ? qFromBigEndian<quint32>(header.constData() + 24) : 0;
}

QStringList asideFiles(const QString &storePath)
{
    const QFileInfo info(storePath);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
}

// Collects the warnings of the store's category.
class StoreWarnings {
public:
    StoreWarnings() { previous_ = qInstallMessageHandler(&StoreWarnings::handle); }
    ~StoreWarnings() { qInstallMessageHandler(previous_); }
    static QStringList &seen()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg && QByteArray(context.category) == "kelvaron.app.store")
            seen() << text;
    }
    QtMessageHandler previous_ = nullptr;
};

TEST(CoreDataStackTest, FetchOrCreateKeepsOneRecordPerEntityAcrossReopening)
{
    for (const QString &entity : {UserInfo::entity(), UserDetails::entity()}) {
        SCOPED_TRACE(entity.toStdString());
        FreshPrivateFolder folder;
        CoreDataStack store;
        const auto first = store.fetchOrCreate(entity);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->entityName(), entity);
        for (const QVariant &value : first->attributeValues())
            EXPECT_TRUE(!value.isValid() || value == QVariant(false)) << "a fresh record is empty";
        EXPECT_EQ(CoreDataStack().fetchOrCreate(entity), first) << "every stack of the folder shares the record";
        EXPECT_TRUE(store.hasChanges()) << "the new record waits for the next save";

        ASSERT_TRUE(store.saveContext());
        EXPECT_EQ(rows(folder.storePath(), entity), 1);

        CoreDataStack::closeAll();
        const auto reopened = store.fetchOrCreate(entity);
        ASSERT_NE(reopened, nullptr);
        EXPECT_NE(reopened, first);
        EXPECT_FALSE(store.hasChanges()) << "the stored record is found, not created again";
        ASSERT_TRUE(store.saveContext());
        EXPECT_EQ(rows(folder.storePath(), entity), 1);
    }

    FreshPrivateFolder folder;
    CoreDataStack store;
    EXPECT_EQ(store.fetchOrCreate(QStringLiteral("Portal")), nullptr);
    EXPECT_FALSE(store.hasChanges());
    EXPECT_EQ(std::dynamic_pointer_cast<UserInfo>(store.fetchOrCreate(UserDetails::entity())), nullptr)
        << "a record of one entity does not pass for the other";
}

TEST(CoreDataStackTest, SaveWritesOnlyWhenSomethingChanged)
{
    FreshPrivateFolder folder;
    CoreDataStack store;
    const auto info = store.fetchOrCreate<UserInfo>();
    ASSERT_NE(info, nullptr);

    struct Step {
        const char *what;
        std::function<void()> change;
        bool writes;
    };
    const std::vector<Step> steps = {
        {"first save inserts the new record", [] {}, true},
        {"save without changes", [] {}, false},
        {"same value assigned again", [&] { info->isLoggedIn = false; }, false},
        {"a text set", [&] { info->url = QStringLiteral("https://desk.example.com"); }, true},
        {"the same text again", [&] { info->url = QStringLiteral("https://desk.example.com"); }, false},
        {"changed and changed back", [&] { info->isSSO = true; info->isSSO = false; }, false},
        {"an empty text is not an absent one", [&] { info->userName = QString(); }, true},
        {"a Boolean of the other entity", [&] { store.fetchOrCreate<UserDetails>()->switchIsOn = true; }, true},
        {"nothing after that", [] {}, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(store.hasChanges(), step.writes);
        const quint32 before = fileChangeCounter(folder.storePath());
        EXPECT_TRUE(store.saveContext());
        EXPECT_EQ(fileChangeCounter(folder.storePath()) != before, step.writes);
        EXPECT_FALSE(store.hasChanges());
    }
}

TEST(CoreDataStackTest, EveryAttributeSurvivesReopening)
{
    FreshPrivateFolder folder;
    QVariantList infoValues;
    QVariantList detailValues;
    {
        CoreDataStack store;
        auto info = store.fetchOrCreate<UserInfo>();
        info->addonVersion = QStringLiteral("2.4.1");
        info->header = QByteArray("Basic\0secret", 12);
        info->isLoggedIn = true;
        info->isSSO = true;
        info->jira_version = QStringLiteral("4.20.0-DATA");
        info->sSOLoginURL = QStringLiteral("https://idp.example.com/login?x='1'; DROP TABLE UserInfo; --");
        info->url = QStringLiteral("https://desk.example.com/");
        info->userName = QStringLiteral("");  // empty, not absent
        auto details = store.fetchOrCreate<UserDetails>();
        details->accountId = QStringLiteral("5b10ac8d82e05b22cc7d4ef5");
        details->agentForPortal = true;
        details->canAdministerJIRA = false;
        details->isNotificationEnabled = true;
        details->isUserAdmin = true;
        details->profileImage = std::nullopt;
        details->switchIsOn = true;
        details->userInfodisplayName = QStringLiteral("Zoë Ångström 山田");
        details->userInfoemail = QStringLiteral("zoe@example.com");
        details->userInfokey = QStringLiteral("JIRAUSER10100");
        details->userInfouserNames = QStringLiteral("zoe");
        infoValues = info->attributeValues();
        detailValues = details->attributeValues();
        ASSERT_TRUE(store.saveContext());
    }
    CoreDataStack::closeAll();

    CoreDataStack store;
    const auto info = store.fetchOrCreate<UserInfo>();
    const auto details = store.fetchOrCreate<UserDetails>();
    EXPECT_EQ(info->attributeValues(), infoValues);
    EXPECT_EQ(details->attributeValues(), detailValues);
    ASSERT_TRUE(info->userName.has_value());
    EXPECT_TRUE(info->userName->isEmpty());
    EXPECT_FALSE(details->profileImage.has_value());
    EXPECT_EQ(info->header->size(), 12);
    EXPECT_EQ(rows(folder.storePath(), UserInfo::entity()), 1);
}

TEST(CoreDataStackTest, DeletedRecordsComeBackFreshAfterSaving)
{
    FreshPrivateFolder folder;
    CoreDataStack store;
    store.fetchOrCreate<UserInfo>()->isLoggedIn = true;
    store.fetchOrCreate<UserDetails>()->switchIsOn = true;
    ASSERT_TRUE(store.saveContext());

    store.deleteAll(UserInfo::entity());
    store.deleteAll(UserDetails::entity());
    EXPECT_TRUE(store.hasChanges());
    ASSERT_TRUE(store.saveContext());
    EXPECT_EQ(rows(folder.storePath(), UserInfo::entity()), 0);

    CoreDataStack::closeAll();
    const auto details = store.fetchOrCreate<UserDetails>();
    for (const QVariant &value : details->attributeValues())
        EXPECT_TRUE(!value.isValid() || value == QVariant(false));
}

TEST(CoreDataStackTest, LegacyDefaultsAreCopiedOnceWhileURLIsThere)
{
    using Defaults = std::vector<std::pair<QString, QString>>;
    struct Case {
        const char *what;
        Defaults legacy;
        bool migrates;
        std::function<void(const UserInfo &, const UserDetails &)> check;
    };
    const std::vector<Case> cases = {
        {"address and signed in, no user name",
         {{QStringLiteral("URL"), QStringLiteral("https://desk.example.com")}, {QStringLiteral("isLoggedIn"), QStringLiteral("true")}},
         true,
         [](const UserInfo &info, const UserDetails &details) {
             EXPECT_EQ(info.url, QStringLiteral("https://desk.example.com"));
             EXPECT_TRUE(info.isLoggedIn);
             EXPECT_FALSE(info.isSSO);
             EXPECT_FALSE(info.userName.has_value());
             EXPECT_FALSE(info.jira_version.has_value());
             EXPECT_FALSE(details.switchIsOn);
         }},
        {"every legacy key",
         {{QStringLiteral("URL"), QStringLiteral("https://sso.example.com")},
          {QStringLiteral("isLoggedIn"), QStringLiteral("false")},
          {QStringLiteral("isSSO"), QStringLiteral("true")},
          {QStringLiteral("userName"), QStringLiteral("mia")},
          {QStringLiteral("Jira-version"), QStringLiteral("4.5.0")},
          {QStringLiteral("SSOLoginURL"), QStringLiteral("https://sso.example.com/login")},
          {QStringLiteral("switchIsOn"), QStringLiteral("true")},
          {QStringLiteral("isNotificationEnabled"), QStringLiteral("true")}},
         true,
         [](const UserInfo &info, const UserDetails &details) {
             EXPECT_EQ(info.url, QStringLiteral("https://sso.example.com"));
             EXPECT_FALSE(info.isLoggedIn);
             EXPECT_TRUE(info.isSSO);
             EXPECT_EQ(info.userName, QStringLiteral("mia"));
             EXPECT_EQ(info.jira_version, QStringLiteral("4.5.0"));
             EXPECT_EQ(info.sSOLoginURL, QStringLiteral("https://sso.example.com/login"));
             EXPECT_TRUE(details.switchIsOn);
             EXPECT_TRUE(details.isNotificationEnabled);
         }},
        {"no address, signed in",
         {{QStringLiteral("isLoggedIn"), QStringLiteral("true")}, {QStringLiteral("userName"), QStringLiteral("mia")}},
         false,
         [](const UserInfo &info, const UserDetails &) {
             EXPECT_FALSE(info.isLoggedIn);
             EXPECT_FALSE(info.userName.has_value());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FreshPrivateFolder folder;
        for (const auto &[key, value] : c.legacy)
            folder.defaults().setString(key, value);

        CoreDataStack store;
        store.migrateLegacyDefaults(folder.defaults());
        EXPECT_FALSE(folder.defaults().contains(QStringLiteral("URL")));
        for (const auto &[key, value] : c.legacy) {
            if (key != u"URL") {
                EXPECT_TRUE(folder.defaults().contains(key)) << "only URL is removed: " << key.toStdString();
            }
        }
        EXPECT_FALSE(store.hasChanges()) << "the copy is saved at once";
        EXPECT_EQ(rows(folder.storePath(), UserInfo::entity()), c.migrates ? 1 : 0);

        CoreDataStack::closeAll();
        const auto info = store.fetchOrCreate<UserInfo>();
        const auto details = store.fetchOrCreate<UserDetails>();
        c.check(*info, *details);

        // The next launch finds no "URL" and leaves the records alone.
        folder.defaults().setString(QStringLiteral("isLoggedIn"), QStringLiteral("true"));
        folder.defaults().setString(QStringLiteral("userName"), QStringLiteral("other"));
        store.migrateLegacyDefaults(folder.defaults());
        c.check(*info, *details);
    }
}

TEST(CoreDataStackTest, LegacyAddressStaysWhenTheCopyCannotBeSaved)
{
    FreshPrivateFolder folder;
    folder.defaults().setString(QStringLiteral("URL"), QStringLiteral("https://desk.example.com"));
    CoreDataStack store;
    store.fetchOrCreate<UserInfo>();
    ASSERT_TRUE(store.saveContext()) << "the first save makes the store's file";
    execute(folder.storePath(), {QStringLiteral("DROP TABLE UserInfo")});

    StoreWarnings warnings;
    store.migrateLegacyDefaults(folder.defaults());
    EXPECT_TRUE(folder.defaults().contains(QStringLiteral("URL"))) << "a failed copy runs again next launch";
    EXPECT_TRUE(store.hasChanges()) << "the unsaved changes are kept";
    EXPECT_FALSE(StoreWarnings::seen().isEmpty());
    StoreWarnings::seen().clear();
}

TEST(CoreDataStackTest, OldSchemaIsMigratedInOneTransaction)
{
    {
        SCOPED_TRACE("a file of version 0 gets the tables and keeps what it had");
        FreshPrivateFolder folder;
        execute(folder.storePath(), {QStringLiteral("CREATE TABLE Notes (text TEXT)"),
                                     QStringLiteral("INSERT INTO Notes VALUES ('kept')")});
        CoreDataStack store;
        store.fetchOrCreate<UserInfo>()->url = QStringLiteral("https://desk.example.com");
        ASSERT_TRUE(store.saveContext());
        EXPECT_EQ(scalar(folder.storePath(), QStringLiteral("PRAGMA user_version")).toInt(), CoreDataStack::schemaVersion);
        EXPECT_EQ(scalar(folder.storePath(), QStringLiteral("SELECT text FROM Notes")).toString(), u"kept");
        EXPECT_TRUE(asideFiles(folder.storePath()).isEmpty());
    }
    {
        SCOPED_TRACE("a migration that fails half-way leaves the old file as it was");
        FreshPrivateFolder folder;
        StoreWarnings warnings;
        // The second table of the step clashes with one already there.
        execute(folder.storePath(), {QStringLiteral("CREATE TABLE UserDetails (x TEXT)"),
                                     QStringLiteral("INSERT INTO UserDetails VALUES ('old')")});
        CoreDataStack store;
        const auto info = store.fetchOrCreate<UserInfo>();
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(store.saveContext());

        const QStringList aside = asideFiles(folder.storePath());
        ASSERT_EQ(aside.size(), 1);
        const QString old = QFileInfo(folder.storePath()).absolutePath() + u'/' + aside.first();
        EXPECT_EQ(scalar(old, QStringLiteral("PRAGMA user_version")).toInt(), 0);
        EXPECT_EQ(scalar(old, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'UserInfo'")).toInt(), 0)
            << "the first table of the failed step was rolled back";
        EXPECT_EQ(scalar(old, QStringLiteral("SELECT x FROM UserDetails")).toString(), u"old");
        EXPECT_EQ(scalar(folder.storePath(), QStringLiteral("PRAGMA user_version")).toInt(), CoreDataStack::schemaVersion);
        EXPECT_EQ(rows(folder.storePath(), UserInfo::entity()), 1);
        EXPECT_FALSE(StoreWarnings::seen().isEmpty());
        StoreWarnings::seen().clear();
    }
}

TEST(CoreDataStackTest, UnusableFileIsMovedAsideAndAnEmptyStoreUsed)
{
    const QByteArray sqliteHeader("SQLite format 3\0", 16);
    struct Case {
        const char *what;
        std::function<void(const QString &)> spoil;
    };
    const std::vector<Case> cases = {
        {"garbage", [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray("this is not a database, just some words").repeated(200));
         }},
        {"a valid header over garbage", [&](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(sqliteHeader + QByteArray(8192, '\x5a'));
         }},
        {"a store of a newer version", [](const QString &path) {
             execute(path, {QStringLiteral("PRAGMA user_version = 99")});
         }},
        {"garbage beside a leftover journal", [](const QString &path) {
             // A journal left in place would be played back into the new, empty store.
             for (const QString &file : {path, path + QStringLiteral("-journal")}) {
                 QFile f(file);
                 ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                 f.write(QByteArray(4096, '\x13'));
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FreshPrivateFolder folder;
        c.spoil(folder.storePath());
        QFile original(folder.storePath());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray spoiled = original.readAll();
        original.close();

        StoreWarnings warnings;
        CoreDataStack store;
        const auto info = store.fetchOrCreate<UserInfo>();
        ASSERT_NE(info, nullptr);
        EXPECT_FALSE(info->url.has_value());
        info->url = QStringLiteral("https://desk.example.com");
        EXPECT_TRUE(store.saveContext());

        const QStringList aside = asideFiles(folder.storePath()).filter(QRegularExpression(QStringLiteral("Z$")));
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(aside.first(), CoreDataStack::storeFileName() + QStringLiteral(".corrupt-20260101T120000Z"));
        QFile moved(QFileInfo(folder.storePath()).absolutePath() + u'/' + aside.first());
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_EQ(moved.readAll(), spoiled) << "the broken file is kept as it was";
        EXPECT_FALSE(QFile::exists(folder.storePath() + QStringLiteral("-journal"))) << "no old journal beside the new store";
        ASSERT_EQ(StoreWarnings::seen().size(), 1);
        EXPECT_TRUE(StoreWarnings::seen().first().contains(aside.first()));
        StoreWarnings::seen().clear();

        CoreDataStack::closeAll();
        EXPECT_EQ(store.fetchOrCreate<UserInfo>()->url, QStringLiteral("https://desk.example.com"));
        EXPECT_EQ(asideFiles(folder.storePath()).filter(QRegularExpression(QStringLiteral("Z$"))).size(), 1)
            << "the new store opens cleanly";
        EXPECT_TRUE(StoreWarnings::seen().isEmpty());
    }
}

TEST(CoreDataStackTest, StoreFileIsOwnerOnly)
{
    FreshPrivateFolder folder;
    CoreDataStack store;
    store.fetchOrCreate<UserInfo>();
    ASSERT_TRUE(store.saveContext());
    EXPECT_EQ(QFile::permissions(folder.storePath()) & 0x0077, 0) << "no group or other access";
}

} // namespace

TEST(CoreDataStackDeathTest, AProcessEndingByExitWhileTheStoreIsOpenEndsWithoutACrash)
{
    // A child of its own, so the statics are made in the order this test makes them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FreshPrivateFolder folder;
    EXPECT_EXIT(
        {
            CoreDataStack store;
            std::static_pointer_cast<UserInfo>(store.fetchOrCreate(UserInfo::entity()))->userName = QStringLiteral("jane");
            store.saveContext();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
