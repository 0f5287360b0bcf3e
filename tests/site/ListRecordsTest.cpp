#include "site/AnnouncementObject.h"
#include "site/DetailScreenContent.h"
#include "site/JsonFields.h"
#include "site/MultiSingleSelectDataHolder.h"
#include "site/NFeedSelectDataHolder.h"
#include "site/NotificationDataHolder.h"
#include "site/RequestDataHolder.h"
#include "site/UserPickerDataHolder.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

Json parse(const char *text)
{
    bool ok = false;
    const Json json = Json::parse(QByteArray(text), &ok);
    EXPECT_TRUE(ok) << text;
    return json;
}

// What a list screen does with one row of the site's answer.
RequestDataHolder requestRow(const Json &row)
{
    RequestDataHolder record;
    record.issueKey = JsonFields::text(row["issueKey"]);
    record.createdDate = JsonFields::text(row["createdDate"]["friendly"]);
    record.requestFieldValuesSummary = JsonFields::text(row["summary"]);
    record.currentStatus = JsonFields::text(row["currentStatus"]["status"]);
    record.serviceDeskId = JsonFields::text(row["serviceDeskId"]);
    record.resolution = JsonFields::text(row["resolution"]);
    return record;
}

MultiSingleSelectDataHolder option(const Json &json)
{
    MultiSingleSelectDataHolder record;
    record.value = JsonFields::text(json["value"]);
    record.label = JsonFields::text(json["label"]);
    record.selected = JsonFields::boolean(json["selected"]);
    if (json["children"].isArray()) {
        QList<MultiSingleSelectDataHolder> children;
        for (const Json &child : json["children"].elements())
            children.append(option(child));
        record.children = children;
    }
    return record;
}

TEST(ListRecordsTest, AbsentKeysAndNullsLeaveFieldsAbsentWhileEmptyTextsAreKept)
{
    const Json row = parse(R"({"issueKey":"SD-1","summary":"","serviceDeskId":7,"resolution":null,
                              "currentStatus":{"statusCategory":"DONE"}})");
    const RequestDataHolder record = requestRow(row);
    EXPECT_EQ(record.issueKey, QStringLiteral("SD-1"));
    // Sent empty is not the same as not sent.
    ASSERT_TRUE(record.requestFieldValuesSummary.has_value());
    EXPECT_TRUE(record.requestFieldValuesSummary->isEmpty());
    EXPECT_EQ(record.serviceDeskId, QStringLiteral("7")) << "ids come as numbers from some sites";
    EXPECT_FALSE(record.resolution.has_value());
    EXPECT_FALSE(record.createdDate.has_value()) << "a missing object reads as nothing, not as a failure";
    EXPECT_FALSE(record.currentStatus.has_value());
    EXPECT_FALSE(record.requestTypeIcon.has_value()) << "never set";
}

TEST(ListRecordsTest, FieldReadersTakeTheSpellingsSitesUse)
{
    const Json json = parse(R"({"n":12,"s":"42","f":3.0,"frac":2.5,"big":1e300,"t":"TRUE","b":false,
                               "word":"yes","list":["a",1,null,{"x":1}],"obj":{"a":1}})");
    EXPECT_EQ(JsonFields::integer(json["n"]), 12);
    EXPECT_EQ(JsonFields::integer(json["s"]), 42);
    EXPECT_EQ(JsonFields::integer(json["f"]), 3);
    EXPECT_FALSE(JsonFields::integer(json["frac"]).has_value());
    EXPECT_FALSE(JsonFields::integer(json["big"]).has_value()) << "out of range is no number, not garbage";
    EXPECT_FALSE(JsonFields::integer(json["word"]).has_value());
    EXPECT_EQ(JsonFields::boolean(json["t"]), true);
    EXPECT_EQ(JsonFields::boolean(json["b"]), false);
    EXPECT_FALSE(JsonFields::boolean(json["word"]).has_value());
    EXPECT_EQ(JsonFields::texts(json["list"]), QStringList({QStringLiteral("a"), QStringLiteral("1")}));
    EXPECT_FALSE(JsonFields::texts(json["obj"]).has_value());
    EXPECT_FALSE(JsonFields::text(json["obj"]).has_value());
    EXPECT_EQ(JsonFields::value(json["obj"]), json["obj"]);
    EXPECT_FALSE(JsonFields::value(json["missing"]).has_value());
}

TEST(ListRecordsTest, RecordsFilledFromJsonAreIndependentValues)
{
    const Json json = parse(R"({"value":"10","label":"Hardware","children":[{"value":"11","label":"Laptop"},
                               {"value":"12","selected":true}]})");
    MultiSingleSelectDataHolder parent = option(json);
    ASSERT_TRUE(parent.children.has_value());
    ASSERT_EQ(parent.children->size(), 2);
    EXPECT_EQ(parent.children->at(0).label, QStringLiteral("Laptop"));
    EXPECT_FALSE(parent.children->at(1).label.has_value());
    EXPECT_EQ(parent.children->at(1).selected, true);
    EXPECT_FALSE(parent.selected.has_value());

    // A pop-up works on a copy; the screen's row must not change under it.
    MultiSingleSelectDataHolder copy = parent;
    (*copy.children)[0].selected = true;
    copy.label = QStringLiteral("changed");
    EXPECT_FALSE(parent.children->at(0).selected.has_value());
    EXPECT_EQ(parent.label, QStringLiteral("Hardware"));

    DetailScreenContent field;
    field.value = JsonFields::value(parse(R"({"value":{"name":"High"}})")["value"]);
    DetailScreenContent other = field;
    other.value->set("name", Json(QStringLiteral("Low")));
    EXPECT_EQ((*field.value)["name"].stringValue(), QStringLiteral("High")) << "JSON values detach on change";
}

TEST(ListRecordsTest, EveryFieldStartsAbsent)
{
    const NotificationDataHolder notification;
    EXPECT_FALSE(notification.notificationId || notification.notificationDate || notification.portalId
                 || notification.issueKey || notification.notificationCloudDate);
    const AnnouncementObject announcement;
    EXPECT_FALSE(announcement.id || announcement.title || announcement.closeable);
    const UserPickerDataHolder user;
    EXPECT_FALSE(user.Id || user.selected);
    const NFeedSelectDataHolder feed;
    EXPECT_FALSE(feed.label || feed.attributedString);
}

} // namespace
