#include "session/RestSiteTest.h"
#include "support/JsonText.h"
#include "support/UiDriver.h"

#include "form/engine/FieldViewMakers.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/datafeed/AutoCompletenFeedSingleSelect.h"
#include "form/fields/datafeed/MultiSelectnFeedWidget.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewMultiSelectField.h"
#include "form/fields/datafeed/NFeedAutoCompleteAndtableViewSingleSelectField.h"
#include "form/fields/datafeed/SingleSelectnFeedWidget.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "site/CookieStore.h"
#include "ui/ChipCollectionViewCell.h"
#include "ui/HeightAnimation.h"
#include "ui/WebviewController.h"

#include <QLabel>
#include <QNetworkCookie>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>

namespace {

using platform::Json;
using testsite::Reply;

constexpr const char *kNFeedAutoCompleteFieldsOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

// The autocomplete data-feed rows of a server form in a window, as the user sees them.
class NFeedAutoCompleteFieldsUiTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        storeSite(serverUrl());
        window = std::make_unique<platform::Window>();
        window->resize(390, 760);
        form = new platform::ViewController;
        window->setRootViewController(new platform::NavigationController(form));
        window->makeKeyAndVisible();
        WebviewController::setDesktopOpener([this](const QUrl &url) {
            desktop.append(url);
            return true;
        });
    }

    void TearDown() override
    {
        WebviewController::setDesktopOpener({});
        widget.reset();
        record.reset();
        window.reset();
        RestSiteTest::TearDown();
    }

    // The field loaded with one marked option of that label, and its row shown.
    template <class Record>
    Record *show(const char *html)
    {
        FieldViewMakers::Request request;
        request.fieldId = QStringLiteral("customfield_1");
        request.mainController = form;
        request.field = parsed(std::string(R"({"fieldId":"customfield_1","label":"City","projectId":"10000",)")
                               + R"("nFeedData":{"widgetConfiguration":{"widgetType":"AUTOCOMPLETE"},"directParentIds":[]}})");
        auto *made = new Record(request);
        record.reset(made);
        record->installSelection([this](const Json &value) { reports.append(value); });
        site.script("POST", kNFeedAutoCompleteFieldsOptionsPath,
                    Reply::json(std::string(R"({"options":[{"id":"X","values":[")") + html + R"("],"isSelected":true}]})"), 1);
        std::optional<bool> done;
        record->nFeedOptionApiWithNFeedStringFieldsValues(std::nullopt, [&done](bool ok) { done = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
        widget.reset(record->makeWidget());
        widget->setParent(form->view());
        widget->setGeometry(0, 0, 390, 120);
        widget->show();
        QCoreApplication::processEvents();
        return made;
    }

    QLabel *value() const { return widget->findChild<QLabel *>(QStringLiteral("textViewValue")); }

    // Presses the value's text where its only link is drawn.
    void pressLink()
    {
        QLabel *label = value();
        const QPoint at(6, label->height() / 2);
        QTest::mouseMove(label, at);
        QTest::mousePress(label, Qt::LeftButton, {}, at);
        QTest::mouseRelease(label, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    WebviewController *browser() const
    {
        auto *navigation = qobject_cast<platform::NavigationController *>(form->presentedViewController());
        return navigation ? qobject_cast<WebviewController *>(navigation->topViewController()) : nullptr;
    }

    std::unique_ptr<platform::Window> window;
    platform::ViewController *form = nullptr;
    std::unique_ptr<FieldRecord> record;
    std::unique_ptr<QWidget> widget;
    QList<Json> reports;
    QList<QUrl> desktop;
};

TEST_F(NFeedAutoCompleteFieldsUiTest, TheValueShowsRestyledAndOnlyAWebLinkOpensTheBrowserWithTheSessionOfItsOwnHost)
{
    const std::string session = site.createSession("jane");
    QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
    cookie.setDomain(QUrl(serverUrl()).host());
    cookie.setPath(QStringLiteral("/"));
    cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    CookieStore().saveCookies({cookie});

    auto *field = show<NFeedAutoCompleteAndtableViewSingleSelectField>(R"(<a href=\"/kb/X\">X</a>)");
    ASSERT_TRUE(field->hasChoice());
    QLabel *label = value();
    EXPECT_EQ(label->accessibleName(), u"X"_qs);
    EXPECT_TRUE(label->text().contains(platform::Fonts::named(u"Palatino-Roman"_qs, 16).family()))
        << label->text().toStdString();
    EXPECT_TRUE(label->text().contains(u"#42526e"_qs, Qt::CaseInsensitive));
    EXPECT_TRUE(label->text().contains(u"font-size:16px"_qs));

    pressLink();
    WebviewController *page = browser();
    ASSERT_NE(page, nullptr) << "the link opens the in-app browser";
    EXPECT_EQ(page->page(), QUrl(serverUrl() + u"/kb/X"_qs));
    EXPECT_TRUE(desktop.isEmpty());
    ASSERT_TRUE(page->wkWebView && page->wkWebView->isAvailable());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/kb/X").empty(); }, 20000));
    EXPECT_EQ(site.sessionUser(site.requestsTo("/kb/X").front()), "jane");

    // "back" closes the page.
    auto *back = page->navigationItem()->leftBarButtonItem()->customView();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(UiDriver::click(back));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->presentedViewController(); }));

    // Under another host the session's cookie stays home.
    QUrl elsewhere(serverUrl());
    elsewhere.setHost(u"localhost"_qs);
    elsewhere.setPath(u"/kb/Y"_qs);
    field->openLink(elsewhere);
    ASSERT_NE(browser(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/kb/Y").empty(); }, 20000));
    EXPECT_EQ(site.sessionUser(site.requestsTo("/kb/Y").front()), "");
    form->presentedViewController()->dismiss(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->presentedViewController(); }));

    const struct {
        const char *link;
        bool toDesktop;
    } others[] = {{"javascript:alert(1)", false}, {"file:///etc/passwd", false}, {"mailto:desk@example.com", true},
                  {"tel:+4712345678", true}};
    for (const auto &c : others) {
        desktop.clear();
        field->openLink(QUrl(QString::fromUtf8(c.link)));
        EXPECT_EQ(browser(), nullptr) << c.link;
        EXPECT_EQ(desktop.size(), c.toDesktop ? 1 : 0) << c.link;
    }
}

TEST_F(NFeedAutoCompleteFieldsUiTest, APressBesideTheLinkOpensTheListAndTheAccessoryClearsTheValue)
{
    auto *field = show<NFeedAutoCompleteAndtableViewSingleSelectField>(R"(Paris <a href=\"/kb/P\">guide</a>)");
    int opened = 0;
    field->action = [&opened](bool) { ++opened; };
    QLabel *label = value();
    UiDriver::click(label, QPoint(4, label->height() / 2));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(browser(), nullptr);

    reports.clear();
    ASSERT_TRUE(UiDriver::click(static_cast<SingleSelectnFeedWidget *>(widget.get())->chrome()->buttonAccessorie()));
    EXPECT_FALSE(field->hasChoice());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].isNull());
    ASSERT_TRUE(UiDriver::click(static_cast<SingleSelectnFeedWidget *>(widget.get())->chrome()->buttonAccessorie()));
    EXPECT_EQ(opened, 2) << "empty, the accessory asks to open the list";
}

TEST_F(NFeedAutoCompleteFieldsUiTest, SeveralValuesShowWhiteChipsAndTheEmptiedAreaKeepsThirtyPixels)
{
    auto *field = show<NFeedAutoCompleteAndtableViewMultiSelectField>("<b>English</b>");
    auto *chips = static_cast<MultiSelectnFeedWidget *>(widget.get());
    ASSERT_EQ(chips->chips().size(), 1);
    EXPECT_TRUE(chips->chips().first()->isAccented());
    EXPECT_EQ(chips->chips().first()->buttonRemove()->accessibleDescription(), u"English"_qs);

    reports.clear();
    ASSERT_TRUE(UiDriver::click(chips->chips().first()->buttonRemove()));
    EXPECT_EQ(chips->chipArea()->height(), NFeedAutoCompleteAndtableViewMultiSelectField::emptyChipsHeight);
    EXPECT_EQ(chips->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().toText(), u"[]"_qs);
    EXPECT_TRUE(field->checkedValues.isEmpty());
}

} // namespace
