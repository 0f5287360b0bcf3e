#include "CreateScreenFixture.h"
#include "support/JsonText.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/datafeed/ReadOnlyNFeedFieldWidget.h"
#include "form/fields/datafeed/ReadOnlySingleSelectField.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"
#include "session/ReloginCredentials.h"
#include "UrlText.h"

#include <QLabel>
#include <QPushButton>

namespace {

using platform::Json;

constexpr const char *kCreateFieldsReadOnlyFeedOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";
const QString kCountry = QStringLiteral("customfield_10300");
const QString kCostCentre = QStringLiteral("customfield_10312");
const QString kApprovers = QStringLiteral("customfield_10313");

// The demo site's equipment orders: a Country, the Cost centre the add-on works out from it,
// and the Approvers it names.
class CreateFieldsReadOnlyFeedUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        portal = QStringLiteral("3");
        requestType = QStringLiteral("33");
    }

    // The option queries the site got for one field, their form values in order.
    QStringList formDataSentFor(const QString &fieldId) const
    {
        QStringList sent;
        for (const auto &request : site.requestsTo(kCreateFieldsReadOnlyFeedOptionsPath)) {
            const Json body = parsed(request.body);
            if (body["customFieldId"].stringValue() == fieldId)
                sent.append(body["formData"].toText());
        }
        return sent;
    }
};

TEST_F(CreateFieldsReadOnlyFeedUiTest, TheAddOnsValuesReachBothBodiesAndAChangedCountryReloadsTheCostCentreOnce)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    EXPECT_EQ(rowIds(screen), (QStringList{u"summary"_qs, kCountry, kCostCentre, kApprovers}));
    CreateFunc &engine = *screen->commonCreateFunc;

    // Approvers has no parent and loads with the form; its ids go into both bodies.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.dictionary.contains(kApprovers); }, 10000));
    EXPECT_EQ(engine.dictionary[kApprovers], parsed(R"(["jsmith","alee"])"));
    EXPECT_EQ(engine.paramArrayWithWebApi[kApprovers], parsed(R"(["jsmith","alee"])"));
    auto *approvers = UiDriver::findByName<ReadOnlyNFeedFieldWidget>(screen->scrollView->viewport(), kApprovers);
    ASSERT_NE(approvers, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return approvers->chrome()->buttonAccessorie()->text() == text("view"); }, 10000));

    // Country is chosen as its list hands the choice back; the cost centre follows.
    auto *country = dynamic_cast<SingleSelectnFeed *>(engine.fieldView(kCountry).get());
    auto *centre = dynamic_cast<ReadOnlySingleSelectField *>(engine.fieldView(kCostCentre).get());
    ASSERT_TRUE(country && centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !country->isLoading() && !centre->isLoading(); }, 10000));
    const qsizetype before = formDataSentFor(kCostCentre).size();
    NFeedSelectDataHolder france;
    france.id = QStringLiteral("FR");
    france.singleLabel = QStringLiteral("France");
    country->optionPicked(france);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.dictionary.contains(kCostCentre); }, 10000));
    QTest::qWait(100);
    const QStringList asked = formDataSentFor(kCostCentre);
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_EQ(asked.last(), QStringLiteral(R"({"customfield_10312":[],"customfield_10300":["FR"]})"));
    EXPECT_EQ(engine.dictionary[kCostCentre], parsed(R"(["CC-4100"])"));
    EXPECT_EQ(engine.paramArrayWithWebApi[kCostCentre], parsed(R"(["CC-4100"])"));

    auto *row = UiDriver::findByName<ReadOnlyNFeedFieldWidget>(screen->scrollView->viewport(), kCostCentre);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->textViewInput()->text(), u"4100 Paris finance"_qs);
}

// The add-on's values follow the form through every way of reading it again: the cost
// centre worked out for the country chosen before is shown and sent, and the approvers it
// names are sent, as a first build shows and sends them.
TEST_F(CreateFieldsReadOnlyFeedUiTest, TheAddOnsValuesAreShownAndSentThroughEveryReload)
{
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    for (const ReadAgainWay &way : readAgainWays()) {
        SCOPED_TRACE(way.what);
        site.script("POST", "/servicedesk/customer/portal/3/create/33",
                    testsite::Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"));
        CreateFields *screen = openAnew(site);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return feedsIdle(screen); }, 10000));
        NFeedSelectDataHolder france;
        france.id = QStringLiteral("FR");
        france.singleLabel = QStringLiteral("France");
        dynamic_cast<SingleSelectnFeed *>(screen->commonCreateFunc->fieldView(kCountry).get())->optionPicked(france);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->commonCreateFunc->dictionary.contains(kCostCentre); }, 10000));
        readDemoFormAgain(screen, way);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitFor([&] { return feedsIdle(screen); }, 10000));
        QTest::qWait(100);
        CreateFunc &engine = *screen->commonCreateFunc;
        auto *centre = dynamic_cast<ReadOnlyNFeedField *>(engine.fieldView(kCostCentre).get());
        ASSERT_NE(centre, nullptr);
        EXPECT_EQ(centre->attributedValue().string(), u"4100 Paris finance"_qs);
        ASSERT_TRUE(typeInto(screen, u"summary"_qs, u"A printer"_qs));
        const std::optional<Sent> sent = createOnce(screen, "/servicedesk/customer/portal/3/create/33");
        ASSERT_TRUE(sent);
        EXPECT_TRUE(sent->restValues[kCostCentre].toText().contains(u"CC-4100"_qs)) << sent->restValues.toText().toStdString();
        EXPECT_TRUE(sent->restValues[kApprovers].toText().contains(u"alee"_qs)) << sent->restValues.toText().toStdString();
        std::vector<std::string> centres;
        for (const auto &[key, value] : testsite::UrlText::formFields(sent->web.body))
            if (key == kCostCentre.toStdString())
                centres.push_back(value);
        EXPECT_EQ(centres, std::vector<std::string>{"CC-4100"});
        ASSERT_TRUE(closeAll());
    }
}

} // namespace
