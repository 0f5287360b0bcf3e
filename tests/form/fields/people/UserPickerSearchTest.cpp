#include "form/fields/people/UserPickerSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Json;
using Kind = UserPickerSearch::Kind;

Json userPickerSearchParse(const char *text) { return Json::parse(QByteArray(text)); }

// Each row as "id/secondary/name/avatar", "-" for an absent field.
QStringList rowsAsText(Kind kind, const char *answer)
{
    QStringList rows;
    const auto part = [](const std::optional<QString> &t) { return t.value_or(QStringLiteral("-")); };
    for (const UserPickerDataHolder &row : UserPickerSearch::rowsOf(kind, userPickerSearchParse(answer)))
        rows.append(part(row.Id) + u'/' + part(row.anyObject) + u'/' + part(row.displayName) + u'/' + part(row.avatar));
    return rows;
}

TEST(UserPickerSearchTest, TheParametersChooseOneOfFourSearches)
{
    struct Case {
        const char *fieldData;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {R"({"resourcePath":{"resourcePathServiceDesk":"a/b"},"fieldType":"cmdbobjectpicker"})", Kind::InsightServiceDesk},
        {R"({"resourcePath":{"resourcePathServiceDesk":7}})", Kind::InsightObjects},
        {R"({"resourcePath":{}})", Kind::InsightObjects},
        {R"({"resourcePath":null,"fieldType":"cmdbobjectpicker"})", Kind::Autocomplete},
        {R"({"resourcePath":"a/b","fieldType":"cmdbobjectpicker"})", Kind::Autocomplete},
        {R"({"fieldType":"multiuserpicker"})", Kind::Users},
        {R"({})", Kind::Users},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fieldData);
        EXPECT_EQ(UserPickerSearch(userPickerSearchParse(c.fieldData)).kind(), c.kind);
    }
    // Keys of another kind stay absent; only an object is the form's values.
    const UserPickerSearch odd(userPickerSearchParse(R"({"fieldId":5,"portalId":"7","allFieldsValue":[1]})"));
    EXPECT_FALSE(odd.fieldId);
    EXPECT_EQ(odd.portalId, u"7"_qs);
    EXPECT_FALSE(odd.allFieldsValue);
}

TEST(UserPickerSearchTest, EachSearchsAnswerBecomesRowsInItsOwnShape)
{
    struct Case {
        const char *what;
        Kind kind;
        const char *answer;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"users", Kind::Users,
         R"([{"id":"jsmith","emailAddress":"j@x","displayName":"John","avatar":"http://a"},{"id":7,"displayName":5}])",
         {u"jsmith/j@x/John/http://a"_qs, u"-/-/-/-"_qs}},
        {"users: an object is no list", Kind::Users, R"({"id":"jsmith"})", {}},
        {"service-desk objects", Kind::InsightServiceDesk,
         R"({"objects":[{"id":12,"objectKey":"IT-12","name":"Printer","avatar":{"url48":"http://p"}},{"id":"13"}]})",
         {u"12/IT-12/Printer/http://p"_qs, u"-/-/-/-"_qs}},
        {"service-desk objects: a bare list is the wrong shape", Kind::InsightServiceDesk, R"([{"id":12}])", {}},
        {"Insight objects", Kind::InsightObjects, R"([{"id":3,"name":"Desk"}])", {u"3/-/Desk/-"_qs}},
        {"autocomplete: the label without attributes", Kind::Autocomplete,
         R"({"results":[{"id":"9","label":"Laptop","attributes":[],"avatar":{"url48":"http://l"}}]})",
         {u"9/-/Laptop/http://l"_qs}},
        {"autocomplete: two attributes of different ids", Kind::Autocomplete,
         R"({"results":[{"id":"9","label":"Laptop","attributes":[
             {"id":"1","objectAttributeValues":[{"displayValue":"v1"},{"displayValue":"ignored"}]},
             {"id":"2","objectAttributeValues":[{"displayValue":"v2"}]}]}]})",
         {u"9/-/v1 | v2 /-"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rowsAsText(c.kind, c.answer), c.rows);
    }
}

TEST(UserPickerSearchTest, AttributesWithoutValuesAddTheLastLabel)
{
    const Json attributes = userPickerSearchParse(R"([
        {"id":"1","objectAttributeValues":[{"displayValue":"v1"}]},
        {"id":"2","objectAttributeValues":[]},
        {"id":"3","label":"Last","objectAttributeValues":[{"displayValue":7}]}])");
    // The middle one adds the last attribute's label with no separator; a value that is no
    // text adds nothing but its separator.
    EXPECT_EQ(UserPickerSearch::attributeText(attributes.elements()), u"v1 | Last "_qs);
}

TEST(UserPickerSearchTest, AnAvatarIsAskedForInTheFormatAndSizeTheSiteDraws)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {u"http://s/a.png"_qs, u"http://s/a.png?format=png"_qs},
        {u"http://s/a?avatarId=3"_qs, u"http://s/a?avatarId=3&s=48&format=png"_qs},
        {u"http://s/a?size=small"_qs, u"http://s/a?size=small&size=xlarge&format=png"_qs},
        // The tests are case-sensitive.
        {u"http://s/a?Size=small"_qs, u"http://s/a?Size=small&s=48&format=png"_qs},
    };
    for (const auto &[given, asked] : cases)
        EXPECT_EQ(UserPickerSearch::avatarAddress(given), asked) << given.toStdString();
}

} // namespace
