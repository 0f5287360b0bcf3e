#include "session/HttpClientAPIs.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

TEST(HttpClientAPIsTest, ReadsNamedMetaValuesOfThePageHead)
{
    struct Case {
        const char *what;
        QByteArray page;
        std::optional<QByteArray> expected;   // compact JSON; none: no document
    };
    const std::vector<Case> cases = {
        {"token text", R"(<html><head><meta name="jwtToken" content="abc.def.ghi"></head></html>)",
         QByteArray(R"({"jwtToken":"abc.def.ghi"})")},
        {"number", R"(<html><head><meta name="jwtToken" content="42"></head></html>)", QByteArray(R"({"jwtToken":42})")},
        {"JSON null stays text", R"(<html><head><meta name="jwtToken" content="null"></head></html>)",
         QByteArray(R"({"jwtToken":"null"})")},
        {"first of two", R"(<html><head><meta name="jwtToken" content="1x"><meta name="jwtToken" content="2x"></head></html>)",
         QByteArray(R"({"jwtToken":"1x"})")},
        {"no element", R"(<html><head><title>t</title></head><body></body></html>)", QByteArray("{}")},
        {"only in the body", R"(<html><body><div><meta name="jwtToken" content="b"></div></body></html>)", QByteArray("{}")},
        {"name differs in case", R"(<html><head><meta name="JWTTOKEN" content="x"></head></html>)", QByteArray("{}")},
        {"broken markup and bytes that are not UTF-8",
         QByteArray("<html><head><title>\xff\xfe</title><meta name=jwtToken content='t\xc3\xa9' <body>"),
         QByteArray(R"({"jwtToken":"t)") + QByteArray("\xc3\xa9") + QByteArray(R"("})")},
        {"empty page", QByteArray(), QByteArray("{}")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto values = HttpClientAPIs::pageMetaValues(c.page, {QStringLiteral("jwtToken")});
        ASSERT_EQ(values.has_value(), c.expected.has_value());
        if (values) {
            EXPECT_EQ(values->dump(), *c.expected);
        }
    }
}

} // namespace
