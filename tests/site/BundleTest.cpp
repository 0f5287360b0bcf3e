#include "site/AnyLanguageBundle.h"
#include "site/Branded.h"
#include "site/Bundle.h"
#include "support/QtPrinters.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override { Bundle::setPreferredLanguages({QStringLiteral("en-US")}); }
    void TearDown() override
    {
        Bundle::setLanguage(QString());
        Bundle::setPreferredLanguages({QStringLiteral("en")});
    }
};

TEST_F(BundleTest, LooksUpTheBoundLanguageAndSwitchesOnTheNextBinding)
{
    Bundle::setLanguage(QStringLiteral("de"));
    EXPECT_EQ(Bundle::languagePath(), QStringLiteral(":/strings/de.lproj"));
    EXPECT_EQ(Bundle::localized(QStringLiteral("back")), u"Zurück");
    EXPECT_EQ(Bundle::localized(QStringLiteral("unableToConnect")),
              u"Keine Verbindung möglich. Prüfen Sie Ihre Verbindung und versuchen Sie es erneut.");

    Bundle::setLanguage(QStringLiteral("ru"));
    EXPECT_EQ(Bundle::localized(QStringLiteral("back")), u"Назад");
    EXPECT_EQ(Bundle::localized(QStringLiteral("ok")), u"ОК");
}

TEST_F(BundleTest, AMissingKeyGivesTheDefaultValueOrTheKey)
{
    Bundle::setLanguage(QStringLiteral("fr"));
    EXPECT_EQ(Bundle::localizedString(QStringLiteral("noSuchKey")), u"noSuchKey");
    EXPECT_EQ(Bundle::localizedString(QStringLiteral("noSuchKey"), QStringLiteral("Default")), u"Default");
    EXPECT_EQ(Bundle::localizedString(QStringLiteral("noSuchKey"), QString()), u"noSuchKey");
    EXPECT_EQ(Bundle::localizedString(QStringLiteral("ok"), QString(), QStringLiteral("NoSuchTable")), u"ok");
    EXPECT_EQ(Bundle::localizedString(QStringLiteral("ok"), QStringLiteral("Default")), u"OK");
}

TEST_F(BundleTest, ACodeWithoutAFolderLeavesTheChoiceToTheDevice)
{
    Bundle::setPreferredLanguages({QStringLiteral("ja-JP"), QStringLiteral("pl-PL")});
    struct Case {
        const char *what;
        QString code;
    };
    const Case cases[] = {
        {"no tables for the language", QStringLiteral("pt-BR")},
        {"folders are matched with their case", QStringLiteral("nl-nl")},
        {"a path is not a code", QStringLiteral("../strings/de")},
        {"a line break after a code", QStringLiteral("de\n")},
        {"letters outside ASCII", QStringLiteral("d\u00E9")},
        {"empty", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bundle::setLanguage(QStringLiteral("de"));
        Bundle::setLanguage(c.code);
        EXPECT_EQ(Bundle::languagePath(), std::nullopt);
        EXPECT_EQ(Bundle::localized(QStringLiteral("back")), u"Wstecz");
    }
}

TEST_F(BundleTest, TheDevicesChoiceTakesTheFirstShippedLanguageElseEnglish)
{
    struct Case {
        QStringList preferred;
        QString chosen;
    };
    const Case cases[] = {
        {{QStringLiteral("de-AT")}, QStringLiteral("de")},
        {{QStringLiteral("nl")}, QStringLiteral("nl-NL")},
        {{QStringLiteral("zh-Hans-CN")}, QStringLiteral("zh-Hans")},
        {{QStringLiteral("uk_UA")}, QStringLiteral("uk")},
        {{QStringLiteral("ja-JP"), QStringLiteral("it-IT")}, QStringLiteral("it")},
        {{QStringLiteral("ja-JP")}, QStringLiteral("en")},
        {{}, QStringLiteral("en")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preferred.join(u',').toStdString());
        Bundle::setPreferredLanguages(c.preferred);
        EXPECT_EQ(Bundle::preferredLocalization(), c.chosen);
    }
}

TEST(BrandedTest, ListsTheShippedLanguagesPositionByPosition)
{
    EXPECT_EQ(Branded::supportedLanguageCodes(),
              (QStringList{QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("fr"),
                           QStringLiteral("nl-NL"), QStringLiteral("uk"), QStringLiteral("ru"), QStringLiteral("pl"),
                           QStringLiteral("de"), QStringLiteral("zh-Hans"), QStringLiteral("it")}));
    EXPECT_EQ(Branded::supportedLocaleIdentifiers(),
              (QStringList{QStringLiteral("es_ES"), QStringLiteral("en_US"), QStringLiteral("tr_TR"),
                           QStringLiteral("fr_FR"), QStringLiteral("nl_NL"), QStringLiteral("uk_UK"),
                           QStringLiteral("ru_RU"), QStringLiteral("pl_PL"), QStringLiteral("de_DE"),
                           QStringLiteral("zh-Hans"), QStringLiteral("it")}));
    EXPECT_TRUE(Branded::requestsTabEntries().isEmpty());
}

// Every shipped language has a table with exactly the English keys, no empty text and the
// same placeholders, and no folder is shipped for a language the app does not offer.
TEST(StringTablesTest, EveryLanguageHasEveryKeyWithAText)
{
    QStringList offered = Branded::supportedLanguageCodes();
    offered.sort();
    EXPECT_EQ(Bundle::localizations(), offered);

    const auto english = AnyLanguageBundle(*Bundle::pathForLanguage(QStringLiteral("en"))).table();
    ASSERT_GT(english->size(), 50);
    const QList<QString> englishKeys = english->keys();
    const QSet<QString> keys(englishKeys.begin(), englishKeys.end());
    static const QRegularExpression placeholder(QStringLiteral(R"(%(?:@|\d+|[sd]))"));
    const auto placeholders = [](const QString &text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
        found.sort();
        return found;
    };

    for (const QString &code : Branded::supportedLanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        const std::optional<QString> path = Bundle::pathForLanguage(code);
        ASSERT_TRUE(path.has_value());
        const auto table = AnyLanguageBundle(*path).table();
        const QList<QString> tableKeys = table->keys();
        EXPECT_EQ(QSet<QString>(tableKeys.begin(), tableKeys.end()), keys);
        for (auto it = table->constBegin(); it != table->constEnd(); ++it) {
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
            EXPECT_EQ(placeholders(it.value()), placeholders(english->value(it.key()))) << it.key().toStdString();
        }
    }
}

// The title of the people a request is shared with names a list; the share action names
// what the user does: in no language may the two read alike.
TEST(StringTablesTest, TheSharedWithTitleIsNotWordedAsTheShareAction)
{
    for (const QString &code : Branded::supportedLanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        const AnyLanguageBundle table(*Bundle::pathForLanguage(code));
        ASSERT_TRUE(table.text(QStringLiteral("sharedWith")) && table.text(QStringLiteral("share")));
        EXPECT_NE(*table.text(QStringLiteral("sharedWith")), *table.text(QStringLiteral("share")));
    }
}

// The keys the screens of sign-in, failures, empty pages and request actions look up.
TEST(StringTablesTest, HoldsTheKeysTheScreensUse)
{
    const QStringList used{
        QStringLiteral("unableToConnect"), QStringLiteral("unAuthorized"), QStringLiteral("unAuthorizedError"),
        QStringLiteral("ok"), QStringLiteral("cancel"), QStringLiteral("help"), QStringLiteral("error"),
        QStringLiteral("requests"), QStringLiteral("notification"), QStringLiteral("profile"),
        QStringLiteral("captchaHelp"), QStringLiteral("noPermission"), QStringLiteral("internalServerError"),
        QStringLiteral("noConnectionTitle"), QStringLiteral("tapAgain"), QStringLiteral("wrongUrl"),
        QStringLiteral("wrongUrl9"), QStringLiteral("signUpEmailSent"), QStringLiteral("signUpEmailCheck"),
        QStringLiteral("nonFeed"), QStringLiteral("noRequestTypes"), QStringLiteral("shareIssue"),
    };
    const AnyLanguageBundle english(*Bundle::pathForLanguage(QStringLiteral("en")));
    for (const QString &key : used)
        EXPECT_TRUE(english.text(key).has_value()) << key.toStdString();
}

} // namespace
