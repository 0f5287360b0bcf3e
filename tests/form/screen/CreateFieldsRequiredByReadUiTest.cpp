#include "CreateScreenFixture.h"

#include "CreatedRequests.h"


namespace {

using platform::Json;
using testsite::Reply;

// Portal 2's request type 5, whose read marks its asset tag required with no rule of its own:
// the screen leaves that judgement to the site, which refuses a request without it.
class CreateFieldsRequiredByReadUiTest : public CreateScreenFixture {
protected:
    void scriptForm()
    {
        site.clearScripts();
        Json reqCreate = Json::parse(QByteArray::fromStdString(site.data("models/reqCreate-5")));
        Json fields = Json::array();
        for (Json entry : reqCreate["fields"].elements()) {
            if (entry["fieldId"] == Json("customfield_10030"))
                entry.set("required", Json(true));
            fields.append(entry);
        }
        reqCreate.set("fields", fields);
        site.script("POST", kModels,
                    Reply::json(Json::object()
                                    .set("xsrfToken", Json(QString::fromLatin1(testsite::RequestCreateRoutes::kXsrfToken)))
                                    .set("portal", Json::parse(QByteArray::fromStdString(site.data("models/portal-2"))))
                                    .set("reqCreate", reqCreate)
                                    .dump()
                                    .toStdString()));
    }
};

// Create without the asset tag, by the web form the site judges or by REST alone (the web
// form answers a page): the site's words name the field as its form does, everything typed
// stays, nothing is created; with the tag typed, a second Create creates the request once.
TEST_F(CreateFieldsRequiredByReadUiTest, TheSitesRefusalOfAFieldItsReadRequiresKeepsTheFormAndASecondCreateGoesOnce)
{
    struct Road {
        const char *what;
        bool webFormAnswersAPage;
        const char *createdKey;
    };
    const Road roads[] = {
        {"the web form judged by the site", false, testsite::RequestCreateRoutes::kWebFormKey},
        {"REST, the web form answering a page", true, testsite::RequestCreateRoutes::kRestKey},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        site.clearRequests();
        testsite::CreatedRequests::reset(site);
        scriptForm();
        if (road.webFormAnswersAPage)
            site.script("POST", kWebForm, Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"));
        CreateFields *screen = open();
        countBuilds(screen);
        ASSERT_TRUE(waitBuilt(screen));
        ASSERT_TRUE(typeInto(screen, u"summary"_qs, u"A badge for the lab"_qs));
        ASSERT_TRUE(typeInto(screen, u"customfield_10033"_qs, u"3"_qs));

        pressCreate(screen);
        ASSERT_TRUE(waitAlert());
        EXPECT_EQ(alert()->alertTitle(), text("error"));
        EXPECT_TRUE(alert()->message().contains(u"Asset tag is required."_qs)) << alert()->message().toStdString();
        EXPECT_EQ(site.requestsTo(kRestCreate).size(), 1u);
        EXPECT_EQ(shownDetails(screen), nullptr);
        EXPECT_TRUE(testsite::CreatedRequests::of(site).empty()) << "nothing was created";
        alert()->triggerAction(text("ok"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }, 3000));
        EXPECT_EQ(shownText(screen, u"summary"_qs), u"A badge for the lab"_qs);
        EXPECT_EQ(shownText(screen, u"customfield_10033"_qs), u"3"_qs);
        EXPECT_TRUE(screen->createButton->isEnabled());

        ASSERT_TRUE(typeInto(screen, u"customfield_10030"_qs, u"AT-77"_qs));
        pressCreate(screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownDetails(screen) != nullptr; }, 10000));
        const auto created = testsite::CreatedRequests::of(site);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created.front().value("key", ""), road.createdKey);
        EXPECT_EQ(site.requestsTo(kWebForm).size(), 2u);
        EXPECT_EQ(site.requestsTo(kRestCreate).size(), road.webFormAnswersAPage ? 2u : 1u);
        ASSERT_TRUE(closeAll());
    }
}

} // namespace
