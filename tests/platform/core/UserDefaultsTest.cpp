/*
 * Checks a typed preference store kept in a single file: what it reads back, when it touches the
 * disk and which permissions the file gets. Tests reopen the store to prove that a value came from
 * the file and not from memory. To see whether a write happened, they add a marker line to the
 * file behind the store's back; a write replaces the whole file, so the marker survives only if
 * there was none. Changes are written at once unless a hold is open, in which case the last
 * release writes them together.
 */
#include "platform/core/UserDefaults.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

using platform::UserDefaults;

// Keeps the permission bits and drops the file type, so the result compares directly with values
// such as 0600. A path that cannot be read gives -1, which equals no mode.
int userDefaultsModeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Members are initialised in the order they are declared: the folder first, then the path inside
// it, then the store that opens that path. Changing the order would use a member before it exists.
// The "prefs" folder is missing at first and has to be made by the store.
struct UserDefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("prefs/defaults.ini"));
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(path);

    // The old store is destroyed before the new one opens the file, so two stores never work on it
    // together and the new one knows only what reached the disk.
    void reopen()
    {
        defaults.reset();
        defaults = std::make_unique<UserDefaults>(path);
    }
};

// Writing and checking are separate steps so that the same check can run before and after
// reopening.
struct RoundTrip {
    const char *what;
    std::function<void(UserDefaults &)> write;
    std::function<void(const UserDefaults &)> check;
};

TEST_F(UserDefaultsTest, TypedValuesRoundTripAndSurviveANewInstance)
{
    const QDateTime utc(QDate(2026, 3, 1), QTime(8, 30, 15, 250), Qt::UTC);
    const QDateTime offset(QDate(2025, 12, 31), QTime(23, 59), Qt::OffsetFromUTC, 2 * 3600);
    const QList<QVariantMap> portals{
            {{QStringLiteral("id"), 7}, {QStringLiteral("name"), QStringLiteral("Help, desk")}},
            {{QStringLiteral("id"), 9}, {QStringLiteral("tags"), QStringList{QStringLiteral("a"), QStringLiteral("b")}}},
    };
    // All cases write into one store before any check runs, so every key here must be unique.
    // Several values are picked to break a careless format: commas and quotes that could split a
    // list, a text that begins like an encoded variant, and -9,007,199,254,740,993, which is one
    // past 2^53 in size and would be rounded if it passed through a double.
    const RoundTrip cases[] = {
            {"string with list and escape characters",
             [](UserDefaults &d) { d.setString(QStringLiteral("site"), QStringLiteral("a, b=c;\"@d\" ✓")); },
             [](const UserDefaults &d) { EXPECT_EQ(d.string(QStringLiteral("site")), QStringLiteral("a, b=c;\"@d\" ✓")); }},
            {"string that looks like a variant",
             [](UserDefaults &d) { d.setString(QStringLiteral("raw"), QStringLiteral("@Variant(x)")); },
             [](const UserDefaults &d) { EXPECT_EQ(d.stringValue(QStringLiteral("raw")), QStringLiteral("@Variant(x)")); }},
            {"empty string is present, not absent",
             [](UserDefaults &d) { d.setString(QStringLiteral("empty"), QString()); },
             [](const UserDefaults &d) { EXPECT_EQ(d.string(QStringLiteral("empty")), QString()); }},
            {"bools",
             [](UserDefaults &d) {
                 d.setBool(QStringLiteral("on"), true);
                 d.setBool(QStringLiteral("off"), false);
             },
             [](const UserDefaults &d) {
                 EXPECT_TRUE(d.boolValue(QStringLiteral("on")));
                 // The fallback is true, so only a stored false can give false here. An absent key
                 // would read as true.
                 EXPECT_FALSE(d.boolValue(QStringLiteral("off"), true));
             }},
            {"64-bit int",
             [](UserDefaults &d) { d.setInt(QStringLiteral("big"), -9'007'199'254'740'993LL); },
             [](const UserDefaults &d) { EXPECT_EQ(d.intValue(QStringLiteral("big")), -9'007'199'254'740'993LL); }},
            {"dates keep milliseconds and offset",
             [&](UserDefaults &d) {
                 d.setDate(QStringLiteral("utc"), utc);
                 d.setDate(QStringLiteral("offset"), offset);
             },
             [&](const UserDefaults &d) {
                 EXPECT_EQ(d.date(QStringLiteral("utc")), utc);
                 // Stops this check when the value is absent, since the lines below dereference
                 // it.
                 ASSERT_TRUE(d.date(QStringLiteral("offset")));
                 EXPECT_EQ(*d.date(QStringLiteral("offset")), offset);
                 // Two QDateTime values are equal when they name the same moment, even with
                 // different offsets. The offset of 2 * 3600 = 7200 seconds therefore needs a
                 // check of its own.
                 EXPECT_EQ(d.date(QStringLiteral("offset"))->offsetFromUtc(), 7200);
             }},
            {"map list",
             [&](UserDefaults &d) { d.setMapList(QStringLiteral("portals"), portals); },
             [&](const UserDefaults &d) { EXPECT_EQ(d.mapList(QStringLiteral("portals")), portals); }},
            {"string lists of several, one and no items",
             [](UserDefaults &d) {
                 // The empty item in the middle and the comma inside the first one must not change
                 // the number of items.
                 d.setStringList(QStringLiteral("several"), {QStringLiteral("x, y"), QString(), QStringLiteral("z")});
                 d.setStringList(QStringLiteral("one"), {QStringLiteral("only")});
                 d.setStringList(QStringLiteral("none"), {});
             },
             [](const UserDefaults &d) {
                 EXPECT_EQ(d.stringList(QStringLiteral("several")),
                           (QStringList{QStringLiteral("x, y"), QString(), QStringLiteral("z")}));
                 EXPECT_EQ(d.stringList(QStringLiteral("one")), QStringList{QStringLiteral("only")});
                 // An empty list does not come back as a list holding one empty text.
                 EXPECT_EQ(d.stringList(QStringLiteral("none")), QStringList());
             }},
    };
    for (const RoundTrip &c : cases)
        c.write(*defaults);
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.what);
        c.check(*defaults);
    }
    reopen();
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(std::string("after reopening: ") + c.what);
        c.check(*defaults);
    }
}

// A value of the wrong type counts as absent: the getters return the caller's fallback, an empty
// optional or an empty list, and do not convert what they find.
TEST_F(UserDefaultsTest, AbsentOrMistypedValuesReadAsTheFallback)
{
    defaults->setString(QStringLiteral("text"), QStringLiteral("not a number"));
    defaults->setMapList(QStringLiteral("maps"), {{{QStringLiteral("k"), 1}}});
    EXPECT_EQ(defaults->string(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(defaults->string(QStringLiteral("maps")), std::nullopt);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("missing"), QStringLiteral("fallback")), QStringLiteral("fallback"));
    // The fallbacks are true and 42, not the usual false and 0, so a failed conversion that
    // slipped through would show.
    EXPECT_TRUE(defaults->boolValue(QStringLiteral("text"), true));
    EXPECT_EQ(defaults->intValue(QStringLiteral("text"), 42), 42);
    EXPECT_EQ(defaults->date(QStringLiteral("text")), std::nullopt);
    EXPECT_TRUE(defaults->mapList(QStringLiteral("text")).isEmpty());
}

TEST_F(UserDefaultsTest, RemoveAndRemoveAllExceptKeepOnlyWhatIsNamed)
{
    // The key "portal" holds a value and is also the prefix of other keys. Each full key stands
    // for itself, so keeping portal/7/name saves neither "portal" nor portal/8/name.
    defaults->setString(QStringLiteral("portal"), QStringLiteral("gone"));
    defaults->setString(QStringLiteral("portal/7/name"), QStringLiteral("kept under a removed key"));
    defaults->setString(QStringLiteral("portal/8/name"), QStringLiteral("gone"));
    defaults->setBool(QStringLiteral("onboarded"), true);
    defaults->setInt(QStringLiteral("launches"), 3);
    defaults->setString(QStringLiteral("scratch"), QStringLiteral("gone"));
    defaults->setString(QStringLiteral("scratch/child"), QStringLiteral("not removed with its parent"));

    // Removes this one key only. A removal of the whole group would take scratch/child with it.
    defaults->remove(QStringLiteral("scratch"));
    EXPECT_FALSE(defaults->contains(QStringLiteral("scratch")));
    EXPECT_EQ(defaults->stringValue(QStringLiteral("scratch/child")), QStringLiteral("not removed with its parent"));
    EXPECT_TRUE(defaults->contains(QStringLiteral("launches")));

    // A name in the list that was never stored is passed over and does not create a key.
    defaults->removeAllExcept({QStringLiteral("onboarded"), QStringLiteral("portal/7/name"), QStringLiteral("absent")});
    reopen();
    QStringList keys = defaults->keys();
    // The order of keys() is not part of what is tested, so the list is sorted before it is
    // compared.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("onboarded"), QStringLiteral("portal/7/name")}));
    EXPECT_EQ(defaults->stringValue(QStringLiteral("portal/7/name")), QStringLiteral("kept under a removed key"));
    EXPECT_TRUE(defaults->boolValue(QStringLiteral("onboarded")));

    defaults->clear();
    EXPECT_TRUE(defaults->keys().isEmpty());
}

TEST_F(UserDefaultsTest, FileStaysOwnerOnly)
{
    // Opening writes nothing (a start reads its preferences before its first frame); the
    // first stored value makes the file, owner-only from its first byte.
    EXPECT_FALSE(QFile::exists(path)) << "made by opening the preferences";
    defaults->setString(QStringLiteral("first"), QStringLiteral("value"));
    EXPECT_EQ(userDefaultsModeOf(path), 0600);
    EXPECT_EQ(userDefaultsModeOf(dir.filePath(QStringLiteral("prefs"))), 0700);
    // Opens the file to others from outside. The next stored value has to bring it back to 0600,
    // so the mode is set on later writes too, not only when the file is made.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    defaults->setString(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(userDefaultsModeOf(path), 0600);
    // A removal rewrites the file as well and must keep the mode.
    defaults->remove(QStringLiteral("k"));
    EXPECT_EQ(userDefaultsModeOf(path), 0600);
}

} // namespace

namespace {

// A file that cannot be opened gives "<missing>", so it is not mistaken for an empty one.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because the fatal ASSERT macros need that; a failure leaves this helper but not the
// test that called it. The bytes are on disk when it returns, since the QFile closes at the end of
// the scope.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST_F(UserDefaultsTest, OnlyAChangeWritesTheFile)
{
    struct Case {
        const char *what;
        std::function<void(UserDefaults &)> store;
    };
    const QDateTime moment = QDateTime::fromString(QStringLiteral("2026-03-04T05:06:07.089Z"), Qt::ISODateWithMs);
    // One case for each of five setters, as each has to recognise its own unchanged value. The
    // date carries 89 milliseconds, so a comparison has to hold for them too.
    const Case cases[] = {
        {"a text", [](UserDefaults &d) { d.setString(QStringLiteral("language"), QStringLiteral("DE")); }},
        {"a Boolean", [](UserDefaults &d) { d.setBool(QStringLiteral("signIn"), true); }},
        {"a number", [](UserDefaults &d) { d.setInt(QStringLiteral("count"), 42); }},
        {"a date", [&](UserDefaults &d) { d.setDate(QStringLiteral("lastAccess"), moment); }},
        {"a list of texts", [](UserDefaults &d) { d.setStringList(QStringLiteral("sites"), {QStringLiteral("a"), QStringLiteral("b")}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the store so that the first write of this case is a real change.
        defaults->clear();
        c.store(*defaults);
        const QByteArray written = contentsOf(path);
        EXPECT_NE(written, QByteArray()) << "a new value is written";
        // Bytes no writer of ours would produce: any write replaces them.
        overwrite(path, written + "; untouched\n");
        c.store(*defaults);
        EXPECT_EQ(contentsOf(path), written + "; untouched\n") << "the same value again is not written";
        defaults->remove(QStringLiteral("never-stored"));
        EXPECT_EQ(contentsOf(path), written + "; untouched\n") << "nor is the removal of a missing key";
        // Takes the marker away again, so the next case starts from a file in the store's own
        // form.
        overwrite(path, written);
    }
}

TEST_F(UserDefaultsTest, OpeningAndReadingWriteNothing)
{
    defaults->setString(QStringLiteral("k"), QStringLiteral("v"));
    const QByteArray written = contentsOf(path);
    overwrite(path, written + "; untouched\n");
    // Besides opening the file, this destroys the previous store, so a write on closing would show
    // up as well. The second reopening does the same for the store that has just been read from.
    reopen();
    EXPECT_EQ(defaults->stringValue(QStringLiteral("k")), u"v");
    EXPECT_FALSE(defaults->contains(QStringLiteral("other")));
    reopen();
    EXPECT_EQ(contentsOf(path), written + "; untouched\n");
}

TEST_F(UserDefaultsTest, ChangesDuringAHoldReachTheDiskInOneWriteAtTheLastRelease)
{
    defaults->setString(QStringLiteral("gone"), QStringLiteral("soon"));
    defaults->setString(QStringLiteral("kept"), QStringLiteral("as is"));
    const QByteArray written = contentsOf(path);
    // Bytes no writer of ours would produce: any write replaces them.
    overwrite(path, written + "; untouched\n");

    // Holds are counted: two calls need two releases, so code that holds writes can call other
    // code that does the same.
    defaults->holdWrites();
    defaults->holdWrites();
    defaults->setString(QStringLiteral("language"), QStringLiteral("EN"));
    defaults->setInt(QStringLiteral("count"), 3);
    defaults->remove(QStringLiteral("gone"));
    // A hold delays only the file. Reads already see the new values and the removal.
    EXPECT_EQ(defaults->stringValue(QStringLiteral("language")), u"EN") << "read back at once";
    EXPECT_FALSE(defaults->contains(QStringLiteral("gone")));
    defaults->releaseWrites();
    EXPECT_EQ(contentsOf(path), written + "; untouched\n") << "an inner release writes nothing";
    defaults->releaseWrites();
    // Stands for one write of the two new values and the removal together. The reopening below
    // proves that all of them are in the file and that "kept" came through unchanged.
    EXPECT_FALSE(contentsOf(path).contains("; untouched")) << "the last release writes";
    EXPECT_FALSE(defaults->writesHeld());

    reopen();
    EXPECT_EQ(defaults->stringValue(QStringLiteral("language")), u"EN");
    EXPECT_EQ(defaults->intValue(QStringLiteral("count")), 3);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("kept")), u"as is");
    EXPECT_FALSE(defaults->contains(QStringLiteral("gone")));

    // A hold in which nothing changed, and a release without a hold, leave the disk alone.
    const QByteArray now = contentsOf(path);
    overwrite(path, now + "; untouched\n");
    defaults->holdWrites();
    // Stores the value that is already there, so the hold ends with nothing to write.
    defaults->setString(QStringLiteral("language"), QStringLiteral("EN"));
    defaults->releaseWrites();
    // This release has no hold to match. The change that follows is still written at once, so the
    // extra call did not upset the count.
    defaults->releaseWrites();
    EXPECT_EQ(contentsOf(path), now + "; untouched\n");
    defaults->setString(QStringLiteral("language"), QStringLiteral("DE"));
    EXPECT_FALSE(contentsOf(path).contains("; untouched")) << "without a hold a change is written at once";
}

} // namespace
