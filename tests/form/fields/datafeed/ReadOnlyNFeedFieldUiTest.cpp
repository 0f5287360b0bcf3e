#include "session/SessionScreenTest.h"
#include "support/JsonText.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/datafeed/ReadOnlyField.h"
#include "form/fields/datafeed/ReadOnlyNFeedFieldWidget.h"
#include "form/fields/datafeed/ReadOnlySingleSelectField.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "ui/WebviewController.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

using platform::Json;
using testsite::Reply;

constexpr const char *kReadOnlyNFeedFieldOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

// A read-only data-feed field's row on a screen, tapped as the user taps it; the engine's
// answer to a tap (handing the form's values back) is played by the test.
class ReadOnlyNFeedFieldUiTest : public SessionScreenTest {
protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        window->resize(390, 600);
        list->hide();
    }

    template <class Record>
    ReadOnlyNFeedFieldWidget *place(const char *kind)
    {
        FieldViewMakers::Request request;
        request.kind = QString::fromLatin1(kind);
        request.fieldId = QStringLiteral("customfield_1");
        request.field = parsed(R"({"fieldId":"customfield_1","label":"Approvers","projectId":"10000",)"
                               R"("nFeedData":{"directParentIds":[]}})");
        record = std::make_shared<Record>(request);
        record->action = [this](bool) { record->openOptions(parsed(R"({"customfield_2":["5"]})")); };
        auto *widget = qobject_cast<ReadOnlyNFeedFieldWidget *>(record->makeWidget());
        screen->view()->layout()->addWidget(widget);
        QCoreApplication::processEvents();
        return widget;
    }

    bool load()
    {
        bool done = false;
        record->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [&done](bool) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    std::shared_ptr<ReadOnlyNFeedField> record;
};

TEST_F(ReadOnlyNFeedFieldUiTest, AnHtmlValueOpensAsATitledPageBehindViewAfterTheLoadingLook)
{
    Reply slow = Reply::json(R"({"options":[{"id":"1","values":["One"]}],"selectedOptions":[{"id":"jsmith"}],)"
                             R"("readonlyDisplay":"<p id=\"v\">John Smith</p><script>document.title='ran'</script>"})");
    slow.delayMs = 300;
    site.script("POST", kReadOnlyNFeedFieldOptionsPath, slow, 1);
    ReadOnlyNFeedFieldWidget *row = place<ReadOnlyField>("readonly");
    QPushButton *accessory = row->chrome()->buttonAccessorie();
    // Before its first load the field takes no taps.
    UiDriver::click(row);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    bool done = false;
    record->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [&done](bool) { done = true; });
    EXPECT_TRUE(row->loadingIndicator()->isAnimating());
    EXPECT_FALSE(accessory->isEnabled());
    EXPECT_EQ(accessory->text(), QString());
    UiDriver::click(row);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));

    EXPECT_FALSE(row->loadingIndicator()->isAnimating());
    EXPECT_TRUE(accessory->isEnabled());
    EXPECT_EQ(accessory->text(), text("view"));
    EXPECT_EQ(accessory->accessibleName(), text("view"));
    EXPECT_TRUE(accessory->styleSheet().contains(platform::NamedColors::color(QStringLiteral("MainColor")).name()));
    EXPECT_EQ(record->value().toText(), QStringLiteral(R"([{"id":"jsmith"}])"));

    // The tap the engine answers opens the value; nothing more is asked for.
    ASSERT_TRUE(UiDriver::click(accessory));
    auto *page = qobject_cast<platform::NavigationController *>(screen->presentedViewController());
    ASSERT_TRUE(page);
    auto *web = qobject_cast<WebviewController *>(page->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->navigationItem()->title(), QStringLiteral("Approvers"));
    // Shown as a fragment: scripts off, whatever the value holds.
    EXPECT_TRUE(web->page().isEmpty());
    EXPECT_TRUE(web->string.contains(QStringLiteral("John Smith")));
    EXPECT_EQ(site.requestsTo(kReadOnlyNFeedFieldOptionsPath).size(), 1u);
    EXPECT_EQ(record->allFieldsValue.toText(), QStringLiteral(R"({"customfield_2":["5"]})"));
}

TEST_F(ReadOnlyNFeedFieldUiTest, ATapWithNothingLoadedAsksOnceMoreThenSaysNoData)
{
    site.script("POST", kReadOnlyNFeedFieldOptionsPath, Reply::json(R"({"options":[],"readonlyDisplay":"<p>Total</p>"})"));
    ReadOnlyNFeedFieldWidget *row = place<ReadOnlySingleSelectField>("readonlysingleselect");
    ASSERT_TRUE(load());
    QPushButton *accessory = row->chrome()->buttonAccessorie();
    EXPECT_EQ(accessory->text(), text("view"));
    EXPECT_TRUE(accessory->styleSheet().contains(QColor(Qt::lightGray).name()));

    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), text("noData"));
    const auto sent = site.requestsTo(kReadOnlyNFeedFieldOptionsPath);
    ASSERT_EQ(sent.size(), 2u);
    // The second ask carries the form's values the tap handed over.
    EXPECT_EQ(parsed(sent[1].body)["formData"].toText(), QStringLiteral(R"({"customfield_1":[]})"));
    EXPECT_TRUE(alert()->triggerAction(text("ok")));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(ReadOnlyNFeedFieldUiTest, APlainValueShowsInTheFieldInTheFilledLook)
{
    site.script("POST", kReadOnlyNFeedFieldOptionsPath, Reply::json(R"({"options":[{"id":"CC-4100","values":["x"]}],)"
                                                  R"("readonlyDisplay":"4100 Paris finance"})"));
    ReadOnlyNFeedFieldWidget *row = place<ReadOnlySingleSelectField>("readonlysingleselect");
    EXPECT_FALSE(row->chrome()->isFilledStyle());
    ASSERT_TRUE(load());
    EXPECT_TRUE(row->chrome()->isFilledStyle());
    EXPECT_EQ(row->textViewInput()->text(), QStringLiteral("4100 Paris finance"));
    EXPECT_TRUE(row->textViewInput()->isVisible());
    EXPECT_FALSE(row->chrome()->buttonAccessorie()->isVisible());
    // A tap shows what is already there: no page, no second ask.
    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(site.requestsTo(kReadOnlyNFeedFieldOptionsPath).size(), 1u);
    EXPECT_EQ(parsed(record->value().toText().toStdString())["id"], Json("CC-4100"));
}

} // namespace
