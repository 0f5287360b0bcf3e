/*
 * Runs the update checker against a scripted test site over real HTTP. Each check fetches a
 * version document, compares its version with the one given to the checker and answers through a
 * callback. A document that cannot be used and a failing site both end in an ordinary "no update"
 * answer, so the tests tell that apart from no answer at all.
 */
#include "platform/core/UpdateChecker.h"

#include "support/SiteTest.h"

#include <QObject>
#include <QTest>

using platform::UpdateChecker;

class UpdateCheckerIntegrationTest : public SiteTest {
protected:
    // Turns the callback into a return value by running the event loop for up to five seconds. An
    // empty optional means the callback never came, which differs from a result without an update.
    std::optional<UpdateChecker::Result> check(UpdateChecker &checker)
    {
        std::optional<UpdateChecker::Result> result;
        checker.checkForUpdates(&context, [&](const UpdateChecker::Result &r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000))
            return std::nullopt;
        return result;
    }
    QObject context;
};

TEST_F(UpdateCheckerIntegrationTest, ReadsTheVersionDocumentAndOffersOnlyNewerVersionsAndWebPages)
{
    struct Case {
        const char *what;
        std::string document;
        bool available;
        QString version;
        std::optional<QString> notes;
        QString page;
    };
    // The installed version is 1.9.0. Parts compare as numbers, so 1.10.0 is newer although it
    // sorts lower as text, and 1.9 equals 1.9.0 because a missing part counts as zero. The file:
    // address loses only its page, while the update to version 2 is still offered.
    const Case cases[] = {
        {"newer by a two-digit part", R"({"version":"1.10.0","releaseNotes":"Faster","productName":"Kelvaron","pageURL":"https://example.com/get"})",
         true, QStringLiteral("1.10.0"), QStringLiteral("Faster"), QStringLiteral("https://example.com/get")},
        {"the same version", R"({"version":"1.9"})", false, {}, std::nullopt, {}},
        {"an older version", R"({"version":"1.8.9"})", false, {}, std::nullopt, {}},
        {"not a version", R"({"version":"latest"})", false, {}, std::nullopt, {}},
        {"a page that is not on the web is not offered", R"({"version":"2","pageURL":"file:///etc/passwd"})", true,
         QStringLiteral("2"), std::nullopt, {}},
        {"not JSON", "<html>", false, {}, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's reply so that it cannot answer this request.
        site.clearScripts();
        site.script("GET", "/kelvaron/version.json", testsite::Reply::json(c.document));
        UpdateChecker checker(services->http(), serverUrl() + QStringLiteral("/kelvaron/version.json"), QStringLiteral("1.9.0"));
        const auto result = check(checker);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->updateAvailable, c.available);
        EXPECT_EQ(result->version, c.version);
        EXPECT_EQ(result->releaseNotes, c.notes);
        EXPECT_EQ(checker.storePageURL().toString(), c.page);
    }
    // One request for each case. Clearing the scripts leaves this log of requests as it is.
    EXPECT_EQ(site.requests().size(), std::size(cases));
}

TEST_F(UpdateCheckerIntegrationTest, WithoutAnAddressOrWithAFailingSiteThereIsNoUpdate)
{
    // With no address the callback still has to come, or the caller would wait forever. The single
    // request counted at the end belongs to the failing site, so this check sent none.
    UpdateChecker none(services->http(), QString(), QStringLiteral("1.0"));
    auto result = check(none);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->updateAvailable);

    site.script("GET", "/kelvaron/version.json", testsite::Reply::json("{}", 500));
    UpdateChecker failing(services->http(), serverUrl() + QStringLiteral("/kelvaron/version.json"), QStringLiteral("1.0"));
    result = check(failing);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->updateAvailable);
    EXPECT_TRUE(site.requests().size() == 1);
}
