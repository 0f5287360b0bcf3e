#include "FreshPrivateFolder.h"

#include "site/Common.h"
#include "site/CoreDataStack.h"
#include "site/RestPromise.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using platform::Json;
using Outcome = platform::Settled<Json, HttpErrorHandler>;

Outcome fulfilled(const Json &value) { return {value, std::nullopt}; }
Outcome rejected(int status)
{
    HttpErrorHandler error;
    error.statusCode = status;
    return {std::nullopt, error};
}

Common::ResolvedPairs split(const QList<Outcome> &results)
{
    int calls = 0;
    Common::ResolvedPairs out;
    Common::splitResolvedResults(results, [&](const Common::ResolvedPairs &pairs) {
        ++calls;
        out = pairs;
    });
    EXPECT_EQ(calls, 1) << "the completion runs exactly once, before the call returns";
    return out;
}

bool isEmptyArray(const Json &json) { return json.isArray() && json.size() == 0; }

TEST(CommonTest, SplitResolvedResultsGivesOnePairPerPosition)
{
    Json object = Json::object();
    object.set("id", 7);
    struct Expected {
        std::optional<Json> json;   // absent: the empty array
        std::optional<int> status;  // present: an error with this status
    };
    struct Case {
        const char *what;
        QList<Outcome> results;
        std::array<Expected, 5> expected;
    };
    const std::vector<Case> cases = {
        {"two fulfilled", {fulfilled(object), fulfilled(Json(QStringLiteral("b")))},
         {{{object, {}}, {Json(QStringLiteral("b")), {}}, {}, {}, {}}}},
        {"the second of three rejected with 404", {fulfilled(object), rejected(404), fulfilled(Json(3))},
         {{{object, {}}, {{}, 404}, {Json(3), {}}, {}, {}}}},
        {"a null value passes unchanged", {fulfilled(Json()), rejected(500)},
         {{{Json(), {}}, {{}, 500}, {}, {}, {}}}},
        {"five filled, the sixth ignored",
         {fulfilled(Json(1)), fulfilled(Json(2)), rejected(401), fulfilled(Json(4)), fulfilled(Json(5)), rejected(503)},
         {{{Json(1), {}}, {Json(2), {}}, {{}, 401}, {Json(4), {}}, {Json(5), {}}}}},
        {"a single result", {rejected(403)}, {{{{}, 403}, {}, {}, {}, {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto pairs = split(c.results);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i + 1);
            const Expected &e = c.expected[i];
            if (e.json)
                EXPECT_EQ(pairs[i].json, *e.json);
            else
                EXPECT_TRUE(isEmptyArray(pairs[i].json));
            ASSERT_EQ(pairs[i].error.has_value(), e.status.has_value());
            if (e.status) {
                EXPECT_EQ(pairs[i].error->statusCode, e.status);
            }
        }
    }
}

TEST(CommonTest, SplitResolvedResultsKeepsTheOrderOfAJoin)
{
    auto [first, resolveFirst] = RestPromise::pending();
    auto [second, resolveSecond] = RestPromise::pending();
    auto [third, resolveThird] = RestPromise::pending();
    const auto joined = RestPromise::allSettled({first, second, third});
    resolveThird.fulfil(Json(QStringLiteral("third")));
    resolveSecond.reject(rejected(401).error.value());
    EXPECT_TRUE(joined.isPending());
    resolveFirst.fulfil(Json(QStringLiteral("first")));
    ASSERT_TRUE(joined.isFulfilled());

    const auto pairs = split(*joined.value());
    EXPECT_EQ(pairs[0].json, Json(QStringLiteral("first")));
    EXPECT_FALSE(pairs[0].error);
    EXPECT_TRUE(isEmptyArray(pairs[1].json));
    ASSERT_TRUE(pairs[1].error);
    EXPECT_EQ(pairs[1].error->statusCode, 401);
    EXPECT_EQ(pairs[2].json, Json(QStringLiteral("third")));
}

TEST(CommonTest, AFailureThatIsNotAnHttpErrorHandlerStillFails)
{
    using Failure = std::variant<HttpErrorHandler, QString>;
    using Mixed = platform::Settled<Json, Failure>;
    HttpErrorHandler serverError;
    serverError.statusCode = 500;
    const QList<Mixed> results = {
        {Json(1), std::nullopt},
        {std::nullopt, Failure(QStringLiteral("the call was never started"))},
        {std::nullopt, Failure(serverError)},
    };
    int calls = 0;
    Common::splitResolvedResults(results, [&](const Common::ResolvedPairs &pairs) {
        ++calls;
        EXPECT_EQ(pairs[0].json, Json(1));
        EXPECT_FALSE(pairs[0].error);

        EXPECT_TRUE(isEmptyArray(pairs[1].json));
        ASSERT_TRUE(pairs[1].error) << "an absent error would read as an empty success";
        EXPECT_FALSE(pairs[1].error->statusCode);
        EXPECT_EQ(pairs[1].error->httpErrorMassage, QStringLiteral("the call was never started"));
        EXPECT_EQ(pairs[1].error->errorRecieved, QVariant(QStringLiteral("the call was never started")));
        EXPECT_FALSE(pairs[1].error->responseHeader);
        EXPECT_FALSE(pairs[1].error->json);

        ASSERT_TRUE(pairs[2].error);
        EXPECT_EQ(pairs[2].error->statusCode, 500);
        EXPECT_FALSE(pairs[3].error);
    });
    EXPECT_EQ(calls, 1);
}

TEST(CommonTest, EntityInfoIsTheStoredRecord)
{
    FreshPrivateFolder folder;
    CoreDataStack store;
    store.fetchOrCreate<UserInfo>()->url = QStringLiteral("https://desk.example.com");
    ASSERT_TRUE(store.saveContext());
    CoreDataStack::closeAll();

    Common common;
    ASSERT_NE(common.entityInfo, nullptr);
    EXPECT_EQ(common.entityInfo->url, QStringLiteral("https://desk.example.com"));
    EXPECT_EQ(common.entityInfo, store.fetchOrCreate<UserInfo>()) << "a change through Common is the store's change";
}

} // namespace
