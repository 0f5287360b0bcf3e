/*
 * Pins down how JSON text becomes a tree, how the tree is read and changed, and how it is written
 * back. Most tests parse a body, look values up by key or index, and compare typed reads or the
 * dumped bytes. Reads never fail loudly: a wrong type or a missing element gives an empty optional
 * or the caller's fallback. Parsing reports success through an out flag, and a refused body leaves
 * a null value behind.
 */
#include "platform/core/Json.h"

#include <gtest/gtest.h>

using platform::Json;

namespace {

// The values sit on edges. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it exposes
// any detour through floating point; the negative one is the smallest qint64. The keys of "obj"
// are out of alphabetical order so that sorting them would show.
const QByteArray kSample = R"({
  "text": "10", "int": 10, "float": 2.5, "yes": true, "none": null,
  "big": 9007199254740993, "neg": -9223372036854775808,
  "list": [1, "two", {"three": 3}],
  "obj": {"z": 1, "a": 2, "m": 3}
})";

TEST(JsonTest, ReadsByKeyAndIndexWithEmptyValuesForAbsentOrWrongTypes)
{
    bool ok = false;
    const Json j = Json::parse(kSample, &ok);
    ASSERT_TRUE(ok);

    struct Case {
        const char *what;
        Json value;
        std::optional<QString> text;
        std::optional<qint64> integer;
        std::optional<double> number;
        std::optional<bool> boolean;
    };
    // Reads are strict except that an integer also reads as a number: 10 gives 10 and 10.0, while
    // 2.5 gives no integer. For the 2^53 + 1 row the expected double is itself rounded to
    // 9007199254740992, so only the integer column proves exactness. Chained lookups on a scalar
    // or a missing element yield a null value, not an error.
    const Case cases[] = {
        {"text is not a number", j["text"], QStringLiteral("10"), std::nullopt, std::nullopt, std::nullopt},
        {"integer is not text", j["int"], std::nullopt, 10, 10.0, std::nullopt},
        {"floating is not an integer", j["float"], std::nullopt, std::nullopt, 2.5, std::nullopt},
        {"boolean", j["yes"], std::nullopt, std::nullopt, std::nullopt, true},
        {"null", j["none"], std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"absent key", j["missing"], std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"key of a scalar", j["int"]["x"], std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"index of an object", j["obj"][0], std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"index out of range", j["list"][3], std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"negative index", j["list"][-1], std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"nested", j["list"][2]["three"], std::nullopt, 3, 3.0, std::nullopt},
        {"64-bit exact", j["big"], std::nullopt, Q_INT64_C(9007199254740993), 9007199254740993.0, std::nullopt},
        {"64-bit minimum", j["neg"], std::nullopt, std::numeric_limits<qint64>::min(), -9223372036854775808.0,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.string(), c.text);
        EXPECT_EQ(c.value.integer(), c.integer);
        EXPECT_EQ(c.value.number(), c.number);
        EXPECT_EQ(c.value.boolean(), c.boolean);
    }
    // Fallbacks cover a wrong type as well as a missing key: "text" holds the string "10", yet
    // intValue gives -1 because strings are not converted. asText is the lenient read, giving "10"
    // for both the string and the integer.
    EXPECT_EQ(j["missing"].stringValue(QStringLiteral("fallback")), u"fallback");
    EXPECT_EQ(j["text"].intValue(-1), -1);
    EXPECT_EQ(j["int"].asText(), u"10");
    EXPECT_EQ(j["text"].asText(), u"10");
    EXPECT_TRUE(j["missing"].isNull());
    EXPECT_EQ(j["missing"].size(), 0);
}

TEST(JsonTest, KeepsMemberOrderAndWritesCompactly)
{
    const Json j = Json::parse(kSample);
    EXPECT_EQ(j["obj"].keys(), (QStringList{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")}));
    EXPECT_EQ(j["obj"].dump(), QByteArray(R"({"z":1,"a":2,"m":3})"));
    EXPECT_EQ(j["big"].dump(), QByteArray("9007199254740993"));

    // Keys are added as b, a, c and must be written in that order. The expected bytes also fix
    // that é stays as raw UTF-8 while the quote is escaped.
    Json built = Json::object();
    built.set("b", 1).set("a", Json::fromStringList({QStringLiteral("x")})).set("c", QStringLiteral("é\"q"));
    EXPECT_EQ(built.dump(), QByteArray(R"({"b":1,"a":["x"],"c":"é\"q"})"));
}

TEST(JsonTest, AcceptsScalarsNullAndEmptyBodiesAndRejectsNonJson)
{
    struct Case {
        QByteArray body;
        bool ok;
        Json::Type type;
    };
    // An empty or blank body parses successfully as null, so the type alone cannot tell it from a
    // refused body; only the flag does.
    const Case cases[] = {
        {"", true, Json::Type::Null},
        {"  \n", true, Json::Type::Null},
        {"null", true, Json::Type::Null},
        {"\"text\"", true, Json::Type::String},
        {"42", true, Json::Type::Integer},
        {"4.2", true, Json::Type::Double},
        {"false", true, Json::Type::Bool},
        {"[]", true, Json::Type::Array},
        {"<html>oops</html>", false, Json::Type::Null},
        {"{\"a\":", false, Json::Type::Null},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // The flag starts as the opposite of the expected result, so a parse that left it
        // untouched would fail the check.
        bool ok = !c.ok;
        const Json j = Json::parse(c.body, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(j.type(), c.type);
    }
}

TEST(JsonTest, RefusesNestingPastTheDepthLimitButNotBracketsInText)
{
    // Wraps a single 1 in the given number of levels: "[", "]" and depth 2 give [[1]].
    const auto nested = [](const QByteArray &open, const QByteArray &close, int depth) {
        return open.repeated(depth) + "1" + close.repeated(depth);
    };
    // An escaped quote does not end the text: the brackets after it are still text.
    const int limit = 512;   // the reader's depth limit
    // Holds 10000 opening brackets, far over the limit of 512, so counting them as nesting would
    // refuse the body.
    const QByteArray inText = "\"\\\"" + QByteArray("[{").repeated(5000) + "\"";
    struct Case {
        const char *name;
        QByteArray body;
        bool ok;
    };
    const Case cases[] = {
        {"arrays at the limit", nested("[", "]", limit), true},
        {"arrays past it", nested("[", "]", limit + 1), false},
        {"objects past it", nested("{\"a\":", "}", limit + 1), false},
        {"unclosed past it", QByteArray("[").repeated(100000), false},
        {"brackets inside a text", "[" + inText + "]", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = !c.ok;
        QString error;
        const Json j = Json::parse(c.body, &ok, &error);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            // A tree that was taken can be written and read back.
            EXPECT_EQ(Json::parse(j.dump()), j);
        } else {
            EXPECT_TRUE(j.isNull());
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(JsonTest, ARepeatedKeyKeepsItsFirstPlaceAndTakesItsLastValueInSmallAndLargeObjects)
{
    // Past a handful of members keys are found another way; the outcome must not change.
    for (const int members : {3, 40}) {
        SCOPED_TRACE(members);
        QByteArray body = "{";
        for (int i = 0; i < members; ++i)
            body += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        // With 3 members the body reads k0:0, k1:1, k2:2, then k1 and k0 again, then last. The
        // repeats add no members, so the size is 3 + 1 = 4 and the order stays k0, k1, k2, last.
        body += "\"k1\":\"again\",\"k0\":{\"k1\":[]},\"last\":true}";
        bool ok = false;
        const Json j = Json::parse(body, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(j.size(), members + 1);
        EXPECT_EQ(j.keys().first(), QStringLiteral("k0"));
        EXPECT_EQ(j.keys().at(1), QStringLiteral("k1"));
        EXPECT_EQ(j.keys().last(), QStringLiteral("last"));
        EXPECT_EQ(j["k1"].stringValue(), QStringLiteral("again"));
        EXPECT_TRUE(j["k0"]["k1"].isArray());
        EXPECT_EQ(j["k2"].intValue(), 2);
    }
}

TEST(JsonTest, CopiesAreValuesEvenWhenTheyShareATree)
{
    const Json original = Json::parse(R"({"inner":{"a":1}})");
    // Changing a value taken out of a tree must not reach back into that tree, nor may a change to
    // a whole copy; the original's dump below shows both.
    Json inner = original["inner"];
    inner.set("a", 2);
    Json copy = original;
    copy.set("added", true);

    EXPECT_EQ(original.dump(), QByteArray(R"({"inner":{"a":1}})"));
    EXPECT_EQ(inner.dump(), QByteArray(R"({"a":2})"));
    EXPECT_TRUE(copy["added"].boolValue());
    // remove reports that the key was there, and afterwards the copy equals the original again.
    EXPECT_TRUE(copy.remove(QStringLiteral("added")));
    EXPECT_EQ(copy, original);
}

} // namespace
