#include "requests/RequestRecords.h"

#include <gtest/gtest.h>

namespace {
RequestDataHolder read(const char *json) { return RequestRecords::record(platform::Json::parse(QByteArray(json))); }
} // namespace

TEST(RequestRecordsTest, AnElementBecomesARowAndWrongTypesStayAbsent)
{
    const RequestDataHolder full = read(R"({"key":"SD-7","reporterDisplayName":"Jane Doe","summary":"Printer",
        "requestIcon":10500,"portalName":"IT","status":"Waiting for support",
        "portalBaseUrl":"/servicedesk/customer/portal/7","resolution":"Done","iconUrl":"http://x/i.png"})");
    EXPECT_EQ(full.issueKey, QStringLiteral("SD-7"));
    EXPECT_EQ(full.createdDate, QStringLiteral("Jane Doe"));
    EXPECT_EQ(full.requestFieldValuesSummary, QStringLiteral("Printer"));
    EXPECT_FALSE(full.requestFieldValuesDescription);
    EXPECT_EQ(full.requestTypeIcon, QStringLiteral("10500"));
    EXPECT_EQ(full.requestTypeName, QStringLiteral("IT"));
    EXPECT_EQ(full.currentStatus, QStringLiteral("Waiting for support"));
    EXPECT_EQ(RequestRecords::portalIdOf(full), QStringLiteral("7"));
    EXPECT_EQ(full.resolution, QStringLiteral("Done"));
    EXPECT_EQ(full.iconUrl, QStringLiteral("http://x/i.png"));

    const RequestDataHolder wrong = read(R"({"key":12,"summary":null,"requestIcon":"10500","status":["x"],
        "portalBaseUrl":3,"resolution":5,"categoryKey":"done"})");
    EXPECT_FALSE(wrong.issueKey);
    EXPECT_FALSE(wrong.requestFieldValuesSummary);
    EXPECT_FALSE(wrong.requestTypeIcon) << "only an integer names an avatar";
    EXPECT_FALSE(wrong.currentStatus);
    EXPECT_EQ(RequestRecords::portalIdOf(wrong), QString());
    EXPECT_EQ(wrong.resolution, QStringLiteral("done")) << "a resolution that is no text gives way to the category";
    EXPECT_EQ(RequestRecords::statusText(wrong), QString());
    EXPECT_EQ(RequestRecords::statusText(read(R"({"status":"Waiting for support"})")),
              QStringLiteral(" Waiting for support  "));
}

TEST(RequestRecordsTest, ResolvedDependsOnTheKindOfSite)
{
    struct Case {
        const char *element;
        bool cloudResolved;
        bool serverResolved;
    };
    const Case cases[] = {
        {R"({"resolution":"Done"})", true, true},
        {R"({"resolution":"DONE"})", true, true},
        {R"({"resolution":"Won't Do"})", false, true},
        {R"({"categoryKey":"indeterminate"})", false, true},
        {R"({"categoryKey":"Done"})", true, true},
        {R"({"status":"Open"})", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        const RequestDataHolder r = read(c.element);
        EXPECT_EQ(RequestRecords::isResolved(r, true), c.cloudResolved);
        EXPECT_EQ(RequestRecords::isResolved(r, false), c.serverResolved);
    }
}

TEST(RequestRecordsTest, ThePortalIdIsTheLastPartOfTheBaseAddress)
{
    struct Case {
        const char *base;
        QString id;
    };
    for (const Case &c : {Case{"/servicedesk/customer/portal/7", u"7"_qs}, Case{"https://x/servicedesk/customer/portal/12", u"12"_qs},
                          Case{"portal", u"portal"_qs}, Case{"/servicedesk/customer/portal/", QString()}}) {
        RequestDataHolder r;
        r.serviceDeskId = QString::fromLatin1(c.base);
        EXPECT_EQ(RequestRecords::portalIdOf(r), c.id) << c.base;
    }
}
