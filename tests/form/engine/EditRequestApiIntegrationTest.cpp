/*
 * Sends the two calls of EditRequestApi to the scripted site and checks what travels: method,
 * encoded path, content type and JSON body, then the log. Each call returns a promise, which has
 * to settle before its value or the recorded request is read.
 */
#include "session/RestSiteTest.h"

#include "form/engine/EditRequestApi.h"

namespace {

using platform::Json;
using testsite::Reply;

class EditRequestApiIntegrationTest : public RestSiteTest {};

TEST_F(EditRequestApiIntegrationTest, MetadataAndFieldConfigurationsOfARequest)
{
    storeSite(serverUrl());
    EditRequestApi api;
    // The answer is scripted under the plain path, while the recorded target is the encoded one:
    // "R&D 1" travels as R%26D%201, so the key stays a single path segment.
    site.script("GET", "/rest/jsdutils/1.0/issue/R&D 1/createmeta", Reply::json(R"({"fields":[]})"));
    site.script("POST", "/rest/jsdutils/1.0/issue", Reply::json(R"([{"fieldId":"summary"}])"));

    const RestPromise meta = api.getEditCreatemeta(&context, QStringLiteral("R&D 1"));
    ASSERT_TRUE(settled(meta));
    ASSERT_TRUE(meta.isFulfilled());
    EXPECT_EQ(site.requests().back().target, "/rest/jsdutils/1.0/issue/R%26D%201/createmeta");

    const RestPromise fields = api.getFieldConfigurations(&context, QStringLiteral("SD-4"), QStringLiteral("jane"),
                                                          {QStringLiteral("summary"), QStringLiteral("duedate")});
    ASSERT_TRUE(settled(fields));
    ASSERT_TRUE(fields.isFulfilled());
    EXPECT_EQ((*fields.value())[0]["fieldId"].stringValue(), QStringLiteral("summary"));
    const auto sent = site.requests().back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/rest/jsdutils/1.0/issue");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.body, R"({"issueKey":"SD-4","user":"jane","fields":["summary","duedate"]})");
    const QString log = logText();
    // The log is matched letter for letter, "Requesr" included.
    EXPECT_TRUE(log.contains(QStringLiteral("Edit Requesr Meta Rest API : "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Edit Request Field Configurations Rest API : "))) << log.toStdString();
}

} // namespace
