#include "SessionScreenTest.h"

#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "platform/core/ManualClock.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "session/CommonErrors.h"
#include "support/KeptSession.h"

#include <memory>

namespace {

using testsite::Reply;
using SentTo = HttpErrorHandler::SentTo;

// Every kind of call, every 401 and 403 it may get and every moment it may get it in, walked
// by one list screen: whatever the case, the screen ends with its content or with the page
// its case names (or the site's own message), never a spinner, never signed out behind the
// user's back, and the site sees one sign-in at most.
class RefusalSweepTest : public SessionScreenTest {
protected:
    enum class Body { None, Message, Page };
    enum class Timing {
        Alone,
        WhileAnotherScreensReloginRuns,
        AfterAnotherScreensReloginEnded,
        StartingScreenGone,
        KeyringLocked,
        KeyringCancelled,
        NoKeyring,
        SingleSignOnUser,
        SingleSignOnUserKeyringLockedAtStart,
    };
    // How a case ends.
    struct End {
        enum class What { Content, Page, SiteMessage };
        What what;
        const char *title = nullptr;   // the page's title key
        const char *detail = nullptr;  // the page's detail key, where the title is not what it is about
        int signIns = 0;
    };

    static const char *name(Timing t)
    {
        switch (t) {
        case Timing::Alone: return "alone";
        case Timing::WhileAnotherScreensReloginRuns: return "while another screen's re-login runs";
        case Timing::AfterAnotherScreensReloginEnded: return "after another screen's re-login ended";
        case Timing::StartingScreenGone: return "with the screen that started the re-login gone";
        case Timing::KeyringLocked: return "with the keyring locked";
        case Timing::KeyringCancelled: return "with the keyring's prompt cancelled";
        case Timing::NoKeyring: return "without a keyring";
        case Timing::SingleSignOnUser: return "for a single sign-on user";
        case Timing::SingleSignOnUserKeyringLockedAtStart: return "for a single sign-on user, keyring locked at start";
        }
        return "";
    }

    // What the refusal itself leads to, stated here rather than read from the product's table.
    static std::optional<End> refusalEnd(int status, SentTo sentTo, Body body)
    {
        using What = End::What;
        if (body == Body::Message && !(sentTo == SentTo::SiteWithSession && status == 403))
            return End{What::SiteMessage};
        switch (sentTo) {
        case SentTo::SiteWithSession:
            if (status == 403 && body == Body::None)
                return End{What::Page, "permissionTitle"};
            return std::nullopt;  // an ended session: signed in again
        case SentTo::SiteWithoutSession:
            return End{What::Page, "permissionTitle"};
        case SentTo::Service:
            return End{What::Page, "internalServerError"};
        }
        return std::nullopt;
    }

    // Where an ended session leads at that moment.
    static End endedSessionEnd(Timing timing)
    {
        using What = End::What;
        switch (timing) {
        case Timing::Alone:
        case Timing::WhileAnotherScreensReloginRuns:
        case Timing::AfterAnotherScreensReloginEnded:
        case Timing::StartingScreenGone:
            return End{What::Content, nullptr, nullptr, 1};
        case Timing::KeyringLocked:
        case Timing::KeyringCancelled:
        case Timing::SingleSignOnUserKeyringLockedAtStart:
            return End{What::Page, nullptr, "keychainUnavailable"};
        case Timing::NoKeyring:
        case Timing::SingleSignOnUser:
            return End{What::Page, "authorizationTitle"};
        }
        return {};
    }

    // The screen's work: its list is filled on success; a failure goes to its CommonErrors
    // in page mode, whose retry asks for the work again.
    void load(SentTo sentTo)
    {
        RestPromise answer = RestApi::json(callTo(sentTo));
        answer.done(&context, [this](const platform::Json &) { ++contents; });
        answer.catchError(&context, [this, sentTo](const HttpErrorHandler &error) { handOver(error, sentTo); });
    }
    void handOver(const HttpErrorHandler &error, SentTo sentTo)
    {
        errors->handleError(screen, false, list, error, indicator, [this, sentTo](bool) { load(sentTo); });
    }

    // Another screen's ended session, handed to failure handling of its own.
    void otherRefused(CommonErrors *handler)
    {
        handler->handleError(screen, true, nullptr, otherRefusal, nullptr, [this](bool) { ++otherRetries; });
    }

    void resetBetweenCases()
    {
        while (platform::AlertController *shown = alert()) {
            delete shown;
            QTest::qWait(0);
        }
        delete errors;
        errors = new CommonErrors(screen);
        platform::EmptyStatePage::detach(list);
        services->keychain().setHang(false);
        services->keychain().setFailure(std::nullopt);
        services->clock().advance(qint64(CommonErrors::reloginRetryWindowSeconds + 1) * 1000);
        KeptSession::restart();
        site.clearScripts();
        site.clearRequests();
        site.route("GET", "/rest/test/resource", [](const testsite::RecordedRequest &) {
            return Reply::json(R"({"ok":true})");
        });
        indicator->stopAnimating();
        contents = 0;
        otherRetries = 0;
    }

    void run(int status, SentTo sentTo, Body body, Timing timing)
    {
        resetBetweenCases();
        const bool singleSignOn =
            timing == Timing::SingleSignOnUser || timing == Timing::SingleSignOnUserKeyringLockedAtStart;
        if (singleSignOn) {
            ASSERT_TRUE(settled(ReloginCredentials::forget()));
        } else {
            storeCredentials();
        }
        otherRefusal = failureOf(Reply::empty(401), "/rest/test/other");
        site.clearRequests();
        const Reply refusal = body == Body::None      ? Reply::empty(status)
                              : body == Body::Message ? Reply::json(R"({"errorMessage":"Closed for the night"})", status)
                                                      : Reply::html("<html><body>Sign in</body></html>", status);
        site.script("GET", "/rest/test/resource", refusal, 1);
        const std::optional<End> byRefusal = refusalEnd(status, sentTo, body);
        End expected = byRefusal ? *byRefusal : endedSessionEnd(timing);

        switch (timing) {
        case Timing::Alone:
        case Timing::SingleSignOnUser:
            load(sentTo);
            break;
        case Timing::WhileAnotherScreensReloginRuns: {
            services->keychain().setHang(true);
            auto *other = new CommonErrors(screen);
            otherRefused(other);
            load(sentTo);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/rest/test/resource").empty(); }, 10000));
            QTest::qWait(20);
            services->keychain().setHang(false);
            ASSERT_TRUE(QTest::qWaitFor([&] { return otherRetries == 1; }, 10000)) << "the other screen goes on";
            expected.signIns = 1;
            break;
        }
        case Timing::AfterAnotherScreensReloginEnded: {
            // Refused with the session kept then, told only after another screen signed in again.
            RestPromise late = RestApi::json(callTo(sentTo));
            ASSERT_TRUE(settled(late));
            ASSERT_TRUE(late.isRejected());
            const HttpErrorHandler lateRefusal = *late.error();
            auto *other = new CommonErrors(screen);
            otherRefused(other);
            ASSERT_TRUE(QTest::qWaitFor([&] { return otherRetries == 1; }, 10000)) << alertTitle().toStdString();
            handOver(lateRefusal, sentTo);
            expected.signIns = 1;
            break;
        }
        case Timing::StartingScreenGone: {
            services->keychain().setHang(true);
            auto *starter = new CommonErrors;
            otherRefused(starter);
            load(sentTo);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/rest/test/resource").empty(); }, 10000));
            QTest::qWait(20);
            delete starter;
            services->keychain().setHang(false);
            break;
        }
        case Timing::KeyringLocked:
            services->keychain().setFailure(platform::KeychainError::Code::AccessDenied);
            load(sentTo);
            break;
        case Timing::KeyringCancelled:
            services->keychain().setFailure(platform::KeychainError::Code::Other);
            load(sentTo);
            break;
        case Timing::NoKeyring:
            services->keychain().setFailure(platform::KeychainError::Code::NoBackend);
            load(sentTo);
            break;
        case Timing::SingleSignOnUserKeyringLockedAtStart:
            signInWithSession(site, serverUrl());
            KeptSession::restart();
            services->keychain().setFailure(platform::KeychainError::Code::AccessDenied);
            load(sentTo);
            // The keyring's own notice is up first (a service's call never waits for the kept
            // session); the user sets it aside.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/rest/test/resource").empty(); }, 10000));
            QTest::qWait(20);
            if (sentTo != SentTo::Service) {
                ASSERT_EQ(alertTitle(), text("keychainUnavailable"));
                ASSERT_TRUE(alert()->triggerAction(text("cancel")));
            }
            break;
        }

        using What = End::What;
        auto ended = [&] {
            switch (expected.what) {
            case What::Content:
                return contents > 0;
            case What::Page:
                return page() != nullptr && (!expected.title || page()->title() == text(expected.title))
                       && (!expected.detail || page()->detail() == text(expected.detail));
            case What::SiteMessage:
                return alert() && alert()->message() == QStringLiteral("Closed for the night");
            }
            return false;
        };
        const bool reached = QTest::qWaitFor(ended, 10000);
        QTest::qWait(10);
        EXPECT_TRUE(reached) << "ends with " << (expected.what == What::Content ? "its content"
                                                  : expected.what == What::Page ? "its page"
                                                                                : "the site's message")
                             << (expected.title ? expected.title : "") << (expected.detail ? expected.detail : "")
                             << "; shows: page " << (page() ? page()->title().toStdString() + " / " + page()->detail().toStdString() : "none")
                             << ", alert " << alertTitle().toStdString() << ", content " << contents;
        EXPECT_FALSE(indicator->isAnimating()) << "no spinner left turning";
        EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->url) << "nobody signed out behind the user's back";
        EXPECT_EQ(formLogins().size(), size_t(expected.signIns)) << "sign-ins on the site";
    }

    void SetUp() override
    {
        SessionScreenTest::SetUp();
        indicator = new platform::ActivityIndicator(screen->view());
    }

    CommonErrors *errors = nullptr;
    platform::ActivityIndicator *indicator = nullptr;
    HttpErrorHandler otherRefusal;
    int contents = 0;
    int otherRetries = 0;
};

TEST_F(RefusalSweepTest, EveryCallRefusalAndMomentEndsWithContentOrItsPage)
{
    const std::vector<SentTo> kinds = {SentTo::SiteWithSession, SentTo::SiteWithoutSession, SentTo::Service};
    const std::vector<Timing> timings = {
        Timing::Alone,         Timing::WhileAnotherScreensReloginRuns, Timing::AfterAnotherScreensReloginEnded,
        Timing::StartingScreenGone, Timing::KeyringLocked,             Timing::KeyringCancelled,
        Timing::NoKeyring,     Timing::SingleSignOnUser,               Timing::SingleSignOnUserKeyringLockedAtStart,
    };
    for (const SentTo kind : kinds)
        for (const int status : {401, 403})
            for (const Body body : {Body::None, Body::Message, Body::Page})
                for (const Timing timing : timings) {
                    SCOPED_TRACE(std::to_string(status)
                                 + (kind == SentTo::SiteWithSession      ? " to the site with the session"
                                    : kind == SentTo::SiteWithoutSession ? " to the site without a session"
                                                                         : " to a service with its own token")
                                 + (body == Body::None ? ", no body, " : body == Body::Message ? ", a message, " : ", a page, ")
                                 + name(timing));
                    run(status, kind, body, timing);
                    if (HasFatalFailure())
                        return;
                }
}

} // namespace
