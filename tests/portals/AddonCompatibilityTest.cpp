#include "portals/AddonCompatibility.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

using Outcome = AddonCompatibility::Outcome;
using platform::Json;

TEST(AddonCompatibilityTest, VersionsCompareByTheirNumbers)
{
    struct Case {
        const char *info;
        const char *app;
        QStringList compatible;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {R"({"apiVersion":10})", "9", {}, Outcome::AppUpdate},   // "10" sorts before "9" as text
        {R"({"apiVersion":9})", "10", {}, Outcome::Blocking},
        {R"({"apiVersion":10})", "10", {}, Outcome::None},
        {R"({"apiVersion":3})", "03", {}, Outcome::None},
        {R"({"apiVersion":2})", "3", {u"2"_qs}, Outcome::UpdateAddon},
        {R"({"apiVersion":2})", "3", {u"02"_qs}, Outcome::UpdateAddon},
        {R"({"apiVersion":4})", "3", {u"2"_qs}, Outcome::AppUpdate},
        {R"({"apiVersion":"2"})", "3", {u"2"_qs}, Outcome::Blocking},  // a text is no version: 0
        {R"({"apiVersion":2.5})", "3", {}, Outcome::Blocking},
        {"{}", "3", {u"2"_qs}, Outcome::None},
        {"[]", "3", {}, Outcome::None},
        {"7", "3", {}, Outcome::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.info + std::string(" app ") + c.app);
        EXPECT_EQ(AddonCompatibility::decide(Json::parse(c.info), std::nullopt, QString::fromUtf8(c.app), c.compatible),
                  c.outcome);
    }
}

TEST(AddonCompatibilityTest, AFailureWithoutInformationNeverPrompts)
{
    HttpErrorHandler notFound;
    notFound.statusCode = 404;
    EXPECT_EQ(AddonCompatibility::decide(Json::array(), notFound), Outcome::None);
    HttpErrorHandler page;
    page.statusCode = 200;
    EXPECT_EQ(AddonCompatibility::decide(Json::array(), page), Outcome::None);
}

} // namespace
