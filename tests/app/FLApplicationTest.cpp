/*
 * Checks how the interface language is settled at start from three inputs: the user's stored
 * choice, the last language used and the device's language list. The fixture supplies a settings
 * store in a temporary directory, and the tests seed it before calling `settleLanguage`. That call
 * returns a code, updates "currentLanguage" in the store and switches the language `Bundle` uses,
 * so the checks look at all three results. What one call stores is input to the next, so the order
 * of calls matters.
 */
#include "site/Bundle.h"
#include "app/FLApplication.h"
#include "platform/core/UserDefaults.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

class FLApplicationTest : public ::testing::Test {
protected:
    // `Bundle` keeps its language in static state that outlives the fixture, so it is reset here
    // to keep one test's language out of the next.
    void TearDown() override
    {
        Bundle::setLanguage(QString());
        Bundle::setPreferredLanguages({QStringLiteral("en")});
    }

    // Must stay declared before `defaults`, whose initializer uses its path. Destruction runs in
    // reverse, so the store goes before its directory is removed.
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.path() + QStringLiteral("/defaults.ini")};
};

TEST_F(FLApplicationTest, SettlesTheLanguageFromTheStoredChoiceTheLastLanguageAndTheDevice)
{
    struct Case {
        const char *what;
        // `std::nullopt` here and in `currentLanguage` means the key is absent from the store; an
        // absent `currentLanguage` is what marks a first start.
        std::optional<QString> languageSelected;
        std::optional<QString> currentLanguage;
        QStringList device;
        QString code;            // handed to Bundle::setLanguage
        QString storedCurrent;   // "currentLanguage" afterwards
        QString cancelText;      // what the interface shows
    };
    // The stored form is the code in upper case, so reading it back has to recover the shipped
    // spelling: "NL-NL" gives "nl-NL". With no tables to match, "PT-BR" becomes plain lower case
    // "pt-br", and that code is kept even though the text shown comes from another language.
    const Case cases[] = {
        {"first start is English whatever the device", std::nullopt, std::nullopt, {QStringLiteral("de-DE")},
         QStringLiteral("en"), QStringLiteral("EN"), QStringLiteral("Cancel")},
        {"later starts follow a shipped device language", std::nullopt, QStringLiteral("EN"),
         {QStringLiteral("de-DE")}, QStringLiteral("de"), QStringLiteral("DE"), QStringLiteral("Abbrechen")},
        {"a stored choice wins over the device", QStringLiteral("zh-Hans"), QStringLiteral("EN"),
         {QStringLiteral("de-DE")}, QStringLiteral("zh-Hans"), QStringLiteral("ZH-HANS"), QStringLiteral("取消")},
        {"a stored choice wins on the first start too", QStringLiteral("tr"), std::nullopt,
         {QStringLiteral("de-DE")}, QStringLiteral("tr"), QStringLiteral("TR"), QStringLiteral("İptal")},
        {"device nl matches no code, the last language stays", std::nullopt, QStringLiteral("FR"),
         {QStringLiteral("nl-NL")}, QStringLiteral("fr"), QStringLiteral("FR"), QStringLiteral("Annuler")},
        {"device zh matches no code either", std::nullopt, QStringLiteral("IT"), {QStringLiteral("zh-Hans-CN")},
         QStringLiteral("it"), QStringLiteral("IT"), QStringLiteral("Annulla")},
        {"a stored NL-NL finds the nl-NL tables again", std::nullopt, QStringLiteral("NL-NL"),
         {QStringLiteral("ja-JP")}, QStringLiteral("nl-NL"), QStringLiteral("NL-NL"), QStringLiteral("Annuleren")},
        {"a stored ZH-HANS finds the zh-Hans tables again", std::nullopt, QStringLiteral("ZH-HANS"),
         {QStringLiteral("ja-JP")}, QStringLiteral("zh-Hans"), QStringLiteral("ZH-HANS"), QStringLiteral("取消")},
        {"a stored code without tables falls back to the device's choice", std::nullopt, QStringLiteral("PT-BR"),
         {QStringLiteral("ja-JP"), QStringLiteral("ru-RU")}, QStringLiteral("pt-br"), QStringLiteral("PT-BR"),
         QStringLiteral("Отмена")},
        {"a chosen code without tables and no shipped device language gives English", QStringLiteral("pt-BR"),
         QStringLiteral("DE"), {QStringLiteral("ja-JP")}, QStringLiteral("pt-BR"), QStringLiteral("PT-BR"),
         QStringLiteral("Cancel")},
        {"no device language keeps the last language", std::nullopt, QStringLiteral("PL"), {}, QStringLiteral("pl"),
         QStringLiteral("PL"), QStringLiteral("Anuluj")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one store. Without this, the "currentLanguage" left by one row would turn
        // a later first-start row into an ordinary start.
        defaults.clear();
        if (c.languageSelected)
            defaults.setString(QStringLiteral("languageSelected"), *c.languageSelected);
        if (c.currentLanguage)
            defaults.setString(QStringLiteral("currentLanguage"), *c.currentLanguage);

        EXPECT_EQ(FLApplication::settleLanguage(defaults, c.device), c.code);
        EXPECT_EQ(defaults.stringValue(QStringLiteral("currentLanguage")), c.storedCurrent);
        EXPECT_EQ(Bundle::localized(QStringLiteral("cancel")), c.cancelText);
        // The decision never writes the user's own choice.
        EXPECT_EQ(defaults.string(QStringLiteral("languageSelected")), c.languageSelected);
    }
}

TEST_F(FLApplicationTest, FirstStartIsEnglishAndTheNextStartFollowsTheDevice)
{
    // Both calls get this same list, so only the "EN" stored by the first call can account for the
    // second one's different result.
    const QStringList german{QStringLiteral("de-DE"), QStringLiteral("en-US")};
    FLApplication::settleLanguage(defaults, german);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("currentLanguage")), u"EN");
    EXPECT_EQ(Bundle::localized(QStringLiteral("requests")), u"Requests");

    FLApplication::settleLanguage(defaults, german);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("currentLanguage")), u"DE");
    EXPECT_EQ(Bundle::localized(QStringLiteral("requests")), u"Anfragen");
}

TEST_F(FLApplicationTest, AnUnchangedLanguageIsNotWrittenAgain)
{
    const QString path = defaults.filePath();
    // Reads the bytes from disk on each call, so a rewrite shows even if the stored values stay
    // equal.
    const auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    defaults.setString(QStringLiteral("currentLanguage"), QStringLiteral("DE"));
    const QByteArray before = contents();
    {
        // Bytes no writer of ours would produce: any write replaces them.
        QFile file(path);
        // Asserted, since without the marker in the file the checks below would prove nothing. The
        // inner scope closes the file, flushing the marker before the next call.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("; untouched\n");
    }
    EXPECT_EQ(FLApplication::settleLanguage(defaults, {QStringLiteral("de-DE")}), u"de");
    EXPECT_EQ(contents(), before + "; untouched\n") << "the same language is not stored again";

    // "FR" differs from the stored "DE", so this call writes and the marker disappears, which
    // shows that the check above can detect a write.
    EXPECT_EQ(FLApplication::settleLanguage(defaults, {QStringLiteral("fr-FR")}), u"fr");
    EXPECT_EQ(defaults.stringValue(QStringLiteral("currentLanguage")), u"FR");
    EXPECT_FALSE(contents().contains("untouched")) << "a new one is";
}

TEST(FLApplicationLanguageCodeTest, TakesTheLanguagePartOfALocaleName)
{
    EXPECT_EQ(FLApplication::languageCode(QStringLiteral("de-DE")), u"de");
    EXPECT_EQ(FLApplication::languageCode(QStringLiteral("de_DE")), u"de");
    // The script is dropped along with the region, which is why a "zh-Hans-CN" device matches no
    // shipped code in the table above.
    EXPECT_EQ(FLApplication::languageCode(QStringLiteral("zh-Hans-CN")), u"zh");
    EXPECT_EQ(FLApplication::languageCode(QStringLiteral("nl")), u"nl");
    EXPECT_EQ(FLApplication::languageCode(QString()), u"");
}

} // namespace
