#include "session/SessionScreenTest.h"
#include "ui/ComponentGrab.h"

#include "RequestRoutes.h"
#include "details/ApprovalAction.h"
#include "details/ApprovalUsers.h"
#include "details/ApprovalView.h"
#include "details/DecisionColors.h"
#include "details/DetailMultiItems.h"
#include "details/DetailSingleItemWebView.h"
#include "details/HistoryApprovalView.h"
#include "details/SlaView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/WebView.h"
#include "ui/ChipCollectionViewCell.h"
#include "ui/ChipCollectionViewWithImage.h"
#include "ui/CustomImageView.h"
#include "ui/DocumentPreview.h"
#include "support/WebPageDriver.h"
#include "ui/WebviewController.h"

#include <QAccessible>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

using platform::Json;

Json requestBlocksParse(const char *text) { return Json::parse(QByteArray(text)); }

class RequestBlocksTest : public SessionScreenTest {
protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        window->resize(390, 800);
        column = qobject_cast<QVBoxLayout *>(screen->view()->layout());
        list->hide();
    }

    // A block of the request screen, placed on the screen as it places them.
    DetailMultiItems *chips(const QString &title, const char *items, bool canRemove = true)
    {
        auto *block = new DetailMultiItems;
        block->hideRemoveButton = !canRemove;
        block->issueKey = QString::fromUtf8(testsite::RequestRoutes::kRequestKey);
        block->labelFieldTitle()->setText(title);
        block->viewController = screen;
        for (const Json &item : requestBlocksParse(items).elements())
            block->addItem(item);
        column->addWidget(block);
        QCoreApplication::processEvents();
        block->reload();
        QCoreApplication::processEvents();
        return block;
    }

    QToolButton *removeButton(DetailMultiItems *block, int chip)
    {
        return block->cells().value(chip)->findChild<QToolButton *>(QStringLiteral("buttonRemove"));
    }

    // Presses a chip's remove button and confirms; false when no confirmation came.
    bool removeConfirmed(DetailMultiItems *block, int chip, const char *messageKey)
    {
        if (!UiDriver::click(removeButton(block, chip)) || !alert())
            return false;
        EXPECT_EQ(alert()->message(), text(messageKey));
        return alert()->triggerAction(text("delete"));
    }

    bool waitRemovalDone(DetailMultiItems *block)
    {
        return QTest::qWaitFor([block] { return !block->isDeletePressed(); }, 10000);
    }

    QVBoxLayout *column = nullptr;
};

TEST_F(RequestBlocksTest, ApproverMarksFollowTheExactDecision)
{
    struct Case {
        std::optional<QString> decision;
        bool mark;
        QColor color;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("approved"), true, QColor::fromRgbF(0.4f, 0.82f, 0.75f)},
        {QStringLiteral("declined"), true, QColor::fromRgbF(0.93f, 0.45f, 0.44f)},
        {QStringLiteral("Approved"), false, {}},
        {QStringLiteral("pending"), false, {}},
        {std::nullopt, false, {}},
    };
    for (const Case &c : cases) {
        ApprovalUsers row(QStringLiteral("Ann"), QStringLiteral("ann@example.com"), c.decision, std::nullopt);
        SCOPED_TRACE(c.decision.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(!row.accessory()->text().isEmpty(), c.mark);
        if (c.mark) {
            EXPECT_EQ(row.accessory()->text().toUcs4().size(), 1);
            EXPECT_EQ(row.accessory()->palette().color(QPalette::WindowText).rgb(), c.color.rgb());
        }
        EXPECT_EQ(row.imageView()->placeholderImageName(), QStringLiteral("default_User"));
    }
}

TEST_F(RequestBlocksTest, EntryWithoutPictureMovesItsTitleAndLines)
{
    const platform::AttributedString title(QStringLiteral("Ann approved"));
    ApprovalView bare(title, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(bare.contraintFromTitleToView(), 8);
    EXPECT_EQ(bare.constraintFromStackViewToView(), 16);
    ApprovalView named(title, QStringLiteral("Today"), std::nullopt, QStringLiteral("commentImage"));
    EXPECT_GT(named.contraintFromTitleToView(), 8);
    EXPECT_FALSE(named.imageView()->image().isNull());
    EXPECT_TRUE(bare.labelDate()->isHidden());
    EXPECT_FALSE(named.labelDate()->isHidden());
}

TEST_F(RequestBlocksTest, DecisionLinesTakeTheirColoursInAnyCase)
{
    using platform::Color;
    const auto rejected = DecisionColors::decisionColors(QStringLiteral("REJECTED"));
    EXPECT_EQ(rejected.first, platform::NamedColors::color(QStringLiteral("RejectedTextColor")));
    EXPECT_EQ(rejected.second, Color::fromHexString(QStringLiteral("#f2cccc"), 1));
    const auto approved = DecisionColors::decisionColors(QStringLiteral("approved"));
    EXPECT_EQ(approved.first, platform::NamedColors::color(QStringLiteral("ApprovedTextColor")));
    EXPECT_EQ(approved.second, Color::fromHexString(QStringLiteral("#cdecd6"), 1));
    const auto waiting = DecisionColors::decisionColors(QStringLiteral("waiting"));
    EXPECT_EQ(waiting.first, QColor(Qt::black));
    EXPECT_EQ(waiting.second, QColor(Qt::white));
}

TEST_F(RequestBlocksTest, EachButtonSendsItsOwnDecisionWhateverItsTitle)
{
    auto *bar = new ApprovalAction;
    column->addWidget(bar);
    QStringList sent;
    bar->approvePressedValue = [&sent](const QString &decision) { sent << decision; };
    // A translation where both read alike.
    bar->buttonApprove()->setText(QStringLiteral("OK"));
    bar->buttonDecline()->setText(QStringLiteral("OK"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(UiDriver::click(bar->buttonDecline()));
    ASSERT_TRUE(UiDriver::click(bar->buttonApprove()));
    EXPECT_EQ(sent, (QStringList{QStringLiteral("decline"), QStringLiteral("approve")}));
}

TEST_F(RequestBlocksTest, ChipsTakeTheirKindAndSizeFromTheValue)
{
    DetailMultiItems *people = chips(text("sharedWith"), R"([
        {"displayName":"Ann","key":"u1","accountId":"a1"},
        {"displayName":"Bob","key":"u2","avatarUrls":{"48x48":"https://pics.example/b?s=1"}},
        "plain text"])");
    ASSERT_EQ(people->cells().size(), 3);
    EXPECT_TRUE(qobject_cast<ChipCollectionViewCell *>(people->cells()[0]));
    EXPECT_EQ(people->cells()[0]->height(), 30);
    auto *bob = qobject_cast<ChipCollectionViewWithImage *>(people->cells()[1]);
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->height(), 34);
    EXPECT_EQ(bob->imageView()->imageUrlString(), QStringLiteral("https://pics.example/b?s=1&format=png"));
    EXPECT_EQ(people->array[0].accountId, QStringLiteral("a1"));
    EXPECT_EQ(people->array[2].title, QStringLiteral("plain text"));
    EXPECT_TRUE(removeButton(people, 0)->isVisible());

    DetailMultiItems *organisations = chips(text("organization"), R"([{"id":7,"name":"Acme"}])", false);
    ASSERT_EQ(organisations->array.size(), 1);
    EXPECT_EQ(organisations->array[0].id, QStringLiteral("7"));
    auto *acme = qobject_cast<ChipCollectionViewWithImage *>(organisations->cells()[0]);
    ASSERT_TRUE(acme);
    EXPECT_FALSE(acme->imageView()->image().isNull());
    EXPECT_FALSE(removeButton(organisations, 0)->isVisible());
    EXPECT_EQ(acme->constraintToCellFromLabel(), 0);

    // A title wider than the area: one line at the full width, beside its remove button.
    DetailMultiItems *wide = chips(text("organization"),
                                   R"([{"id":"8","name":"The International Organisation of Very Long Names Ltd"}])");
    const int w = wide->collectionView()->width();
    EXPECT_EQ(wide->cells()[0]->size(), QSize(w, 34));
    EXPECT_TRUE(removeButton(wide, 0)->isVisible());
    EXPECT_EQ(wide->collectionViewHeightConstraint(), 34);
    UiDriver::grab(screen->view(), componentPicture(QStringLiteral("request-chips")));
}

TEST_F(RequestBlocksTest, RemovingParticipantsAndOrganisationsAsksTheSite)
{
    DetailMultiItems *people = chips(text("sharedWith"), R"([
        {"displayName":"Ann","key":"u1","accountId":"a1"},
        {"displayName":"Bob","key":"u2","accountId":"a2"}])");
    DetailMultiItems *organisations = chips(text("organization"), R"([{"id":7,"name":"Acme"}])");
    const int fullHeight = people->collectionViewHeightConstraint();

    // Server site: the participant goes by user key.
    ASSERT_TRUE(removeConfirmed(people, 0, "deleteParticipant"));
    // A second press while the first removal runs is ignored.
    EXPECT_TRUE(people->isDeletePressed());
    EXPECT_TRUE(UiDriver::click(removeButton(people, 0)));
    EXPECT_EQ(alert(), nullptr);
    ASSERT_TRUE(waitRemovalDone(people));
    auto posts = site.requestsTo("/rest/servicedesk/1/servicedesk/customer/participant/removeParticipant/DESK-1");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(Json::parse(QByteArray::fromStdString(posts[0].body)), requestBlocksParse(R"({"userKey":"u1"})"));
    ASSERT_EQ(people->array.size(), 1);
    EXPECT_EQ(people->array[0].title, QStringLiteral("Bob"));
    EXPECT_LE(people->collectionViewHeightConstraint(), fullHeight);

    ASSERT_TRUE(removeConfirmed(organisations, 0, "deleteOrganization"));
    ASSERT_TRUE(waitRemovalDone(organisations));
    auto puts = site.requestsTo("/rest/servicedesk/1/customer/participants/DESK-1/removeOrganisation");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].method, "PUT");
    EXPECT_EQ(Json::parse(QByteArray::fromStdString(puts[0].body)), requestBlocksParse(R"({"organisationId":"7"})"));
    // The last chip gone, the block goes too.
    EXPECT_TRUE(organisations->isHidden());
    EXPECT_FALSE(people->isHidden());
}

// A screen reader lists every remove button of the people and organisations a request is
// shared with: each is named for whom it takes off, and pressing it asks about that one.
TEST_F(RequestBlocksTest, EachRemoveButtonIsNamedForWhomItRemoves)
{
    DetailMultiItems *people = chips(text("sharedWith"), R"([
        {"displayName":"Ann Lee","key":"u1","accountId":"a1"},
        {"displayName":"Bob Stone","key":"u2","avatarUrls":{"48x48":"https://pics.example/b?s=1"}}])");
    DetailMultiItems *organisations = chips(text("organization"), R"([{"id":7,"name":"Acme"}])");
    QStringList heard;
    for (DetailMultiItems *block : {people, organisations})
        for (int i = 0; i < block->cells().size(); ++i) {
            QAccessibleInterface *remove = QAccessible::queryAccessibleInterface(removeButton(block, i));
            ASSERT_TRUE(remove);
            EXPECT_EQ(remove->role(), QAccessible::Button);
            heard << remove->text(QAccessible::Name);
        }
    const QString removeNamed = text("removeNamed");
    EXPECT_EQ(heard, (QStringList{removeNamed.arg(QStringLiteral("Ann Lee")), removeNamed.arg(QStringLiteral("Bob Stone")), removeNamed.arg(QStringLiteral("Acme"))}));

    QAccessibleInterface *bob = UiDriver::findAccessible(QAccessible::queryAccessibleInterface(window.get()),
                                                         removeNamed.arg(QStringLiteral("Bob Stone")));
    ASSERT_TRUE(bob && bob->actionInterface());
    bob->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), text("deleteParticipant"));
    ASSERT_TRUE(alert()->triggerAction(text("delete")));
    ASSERT_TRUE(waitRemovalDone(people));
    const auto posts = site.requestsTo("/rest/servicedesk/1/servicedesk/customer/participant/removeParticipant/DESK-1");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Json::parse(QByteArray::fromStdString(posts[0].body)), requestBlocksParse(R"({"userKey":"u2"})"));
}

TEST_F(RequestBlocksTest, CloudParticipantGoesByAccountIdAndShrinksTheBlock)
{
    storeSite(cloudUrl());
    DetailMultiItems *people = chips(text("sharedWith"), R"([
        {"displayName":"Ann Aardvark-Longname","key":"u1","accountId":"a1"},
        {"displayName":"Bob Bobbington-Smythe","key":"u2","accountId":"a2"},
        {"displayName":"Cy Cyrus-Whitfield","key":"u3","accountId":"a3"},
        {"displayName":"Di Dimitriou-Hall","key":"u4","accountId":"a4"}])");
    const int before = people->collectionViewHeightConstraint();
    ASSERT_TRUE(removeConfirmed(people, 0, "deleteParticipant"));
    ASSERT_TRUE(waitRemovalDone(people));
    const auto received = cloudSite().requestsTo("/rest/servicedesk/1/customer/participants/DESK-1/removeParticipant");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "PUT");
    EXPECT_EQ(Json::parse(QByteArray::fromStdString(received[0].body)), requestBlocksParse(R"({"accountId":"a1"})"));
    EXPECT_EQ(people->cells().size(), 3);
    EXPECT_LT(people->collectionViewHeightConstraint(), before);
}

TEST_F(RequestBlocksTest, RefusedRemovalIsShownAndKeepsTheChip)
{
    site.script("POST", "/rest/servicedesk/1/servicedesk/customer/participant/removeParticipant/DESK-1",
                testsite::Reply::empty(500));
    DetailMultiItems *people = chips(text("sharedWith"), R"([{"displayName":"Ann","key":"u1"}])");
    ASSERT_TRUE(removeConfirmed(people, 0, "deleteParticipant"));
    ASSERT_TRUE(waitRemovalDone(people));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("internalServerError"));
    EXPECT_EQ(people->array.size(), 1);
    EXPECT_EQ(people->cells().size(), 1);
    EXPECT_FALSE(people->isHidden());
    // A new attempt may follow.
    alert()->triggerAction(alert()->actions().constFirst());
    site.clearScripts();
    ASSERT_TRUE(removeConfirmed(people, 0, "deleteParticipant"));
    ASSERT_TRUE(waitRemovalDone(people));
    EXPECT_TRUE(people->isHidden());
}

TEST_F(RequestBlocksTest, HtmlRowOpensTheTitledPageWithoutRunningItsScript)
{
    auto *row = new DetailSingleItemWebView(
        QStringLiteral("Description"),
        QStringLiteral("<p id=\"v\">Value</p><script>document.title = 'ran';</script>"
                       "<img src=\"x\" onerror=\"document.title = 'ran'\">"),
        screen);
    column->addWidget(row);
    QCoreApplication::processEvents();
    EXPECT_EQ(UiDriver::findByText(screen->view(), QStringLiteral("Value")), nullptr);
    ASSERT_TRUE(UiDriver::click(row));
    platform::NavigationController *page = row->page();
    ASSERT_TRUE(page);
    auto *web = qobject_cast<WebviewController *>(page->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->navigationItem()->title(), QStringLiteral("Description"));
    auto *back = qobject_cast<QPushButton *>(web->navigationItem()->leftBarButtonItem()->customView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(), u' ' + text("back"));

    bool finished = false;
    QObject::connect(web->wkWebView, &platform::WebView::navigationFinished, &context,
                     [&finished](const QUrl &, bool) { finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 30000));
    QVariant shown;
    web->wkWebView->runJavaScript(QStringLiteral("document.getElementById('v').textContent"), &context,
                                    [&shown](const QVariant &v) { shown = v; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isValid(); }, 10000));
    EXPECT_EQ(shown.toString(), QStringLiteral("Value"));
    QTest::qWait(200);
    EXPECT_NE(web->wkWebView->title(), QStringLiteral("ran"));
    UiDriver::grab(window.get(), componentPicture(QStringLiteral("request-html-page")));

    ASSERT_TRUE(UiDriver::click(back));
    EXPECT_TRUE(QTest::qWaitFor([this] { return screen->presentedViewController() == nullptr; }, 5000));
}

// A field's HTML that moves by itself: the user only taps the row, and the page neither
// fetches a file of the site nor reaches another host, opens nothing on the desktop, and stays.
TEST_F(RequestBlocksTest, ATappedHtmlRowFetchesOpensAndLeavesNothingByItself)
{
    QList<QUrl> opened;
    const auto record = [&opened](const QUrl &url) {
        opened.append(url);
        return true;
    };
    WebviewController::setDesktopOpener(record);
    DocumentPreview::setDesktopOpener(record);
    testsite::FakeSite &other = cloudSite();
    const QString file = serverUrl() + QStringLiteral("/secure/attachment/10/report.docx");
    const QString elsewhere = cloudUrl() + QStringLiteral("/landing");
    for (const QString &to : {file, elsewhere}) {
        SCOPED_TRACE(to.toStdString());
        site.clearRequests();
        auto *row = new DetailSingleItemWebView(
            QStringLiteral("Description"),
            QStringLiteral("<meta http-equiv=\"refresh\" content=\"0;url=%1\"><p id=\"v\">Value</p>").arg(to), screen);
        column->addWidget(row);
        QCoreApplication::processEvents();
        ASSERT_TRUE(UiDriver::click(row));
        platform::NavigationController *page = row->page();
        ASSERT_TRUE(page);
        auto *web = qobject_cast<WebviewController *>(page->topViewController());
        ASSERT_TRUE(web && web->wkWebView);
        bool finished = false;
        QObject::connect(web->wkWebView, &platform::WebView::navigationFinished, &context,
                         [&finished](const QUrl &, bool) { finished = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 30000));
        // Long enough for a refresh of no delay to have gone out.
        QTest::qWait(800);
        EXPECT_TRUE(site.requestsTo("/secure/attachment/10/report.docx").empty()) << "the field's page fetched the file";
        EXPECT_TRUE(other.requests().empty()) << "another host heard from the field's page";
        EXPECT_TRUE(opened.isEmpty()) << "handed to the desktop: " << opened.value(0).toString().toStdString();
        EXPECT_EQ(webpagedriver::evaluate(web->wkWebView, QStringLiteral("document.getElementById('v').textContent")).toString(),
                  QStringLiteral("Value"))
            << "the page left the field for " << web->wkWebView->url().toString().toStdString();
        auto *back = qobject_cast<QPushButton *>(web->navigationItem()->leftBarButtonItem()->customView());
        ASSERT_TRUE(back && UiDriver::click(back));
        ASSERT_TRUE(QTest::qWaitFor([this] { return screen->presentedViewController() == nullptr; }, 5000));
    }
    WebviewController::setDesktopOpener({});
    DocumentPreview::setDesktopOpener({});
}

TEST_F(RequestBlocksTest, ScreenTour)
{
    auto *scroll = new QScrollArea;
    auto *stack = new QWidget;
    auto *rows = new QVBoxLayout(stack);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(stack);
    scroll->setWidgetResizable(true);
    column->addWidget(scroll);

    auto *pending = new ApprovalView(platform::AttributedString(QStringLiteral("Waiting for approval")),
                                     QStringLiteral("Today 09:12"), std::nullopt, QStringLiteral("commentImage"));
    pending->addArrangedSubview(new ApprovalUsers(QStringLiteral("Ann Approver"), QStringLiteral("ann@example.com"),
                                                  QStringLiteral("approved"), std::nullopt));
    pending->addArrangedSubview(new ApprovalUsers(QStringLiteral("Dan Decliner"), QStringLiteral("dan@example.com"),
                                                  QStringLiteral("declined"), std::nullopt));
    pending->addArrangedSubview(new ApprovalUsers(QStringLiteral("Pat Pending"), std::nullopt,
                                                  QStringLiteral("pending"), std::nullopt));
    rows->addWidget(pending);
    rows->addWidget(new ApprovalAction);

    platform::AttributedString decision(QStringLiteral("  Your request was APPROVED  \n"));
    const auto colours = DecisionColors::decisionColors(QStringLiteral("approved"));
    QTextCharFormat look;
    look.setForeground(colours.first);
    look.setBackground(colours.second);
    decision.setFormat(0, decision.length(), look);
    auto *entry = new ApprovalView(platform::AttributedString(QStringLiteral("Ann answered the approval")),
                                   std::nullopt, std::nullopt, std::nullopt);
    entry->addArrangedSubview(new HistoryApprovalView(decision));
    rows->addWidget(entry);

    auto *sla = new SlaView;
    sla->slaName()->setText(QStringLiteral("Time to first response"));
    sla->slaGoalDuration()->setText(QStringLiteral("Goal: 4h"));
    sla->slaRemainingTime()->setText(QStringLiteral("2h 10m"));
    rows->addWidget(sla);

    auto *people = new DetailMultiItems;
    people->hideRemoveButton = false;
    people->labelFieldTitle()->setText(text("sharedWith"));
    for (const Json &item : requestBlocksParse(R"([{"displayName":"Ann Approver","key":"u1"},{"displayName":"Bob","key":"u2"},
                                      {"displayName":"Cecilia Longname-Hyphenated","key":"u3"}])")
                                .elements())
        people->addItem(item);
    rows->addWidget(people);
    auto *organisations = new DetailMultiItems;
    organisations->hideRemoveButton = false;
    organisations->labelFieldTitle()->setText(text("organization"));
    organisations->addItem(requestBlocksParse(R"({"id":7,"name":"Acme"})"));
    organisations->addItem(requestBlocksParse(R"({"id":8,"name":"Globex Corporation"})"));
    rows->addWidget(organisations);
    auto *labels = new DetailMultiItems;
    labels->labelFieldTitle()->setText(QStringLiteral("Labels"));
    for (const Json &item : requestBlocksParse(R"(["hardware","urgent","a label long enough to wrap across the whole row of chips"])")
                                .elements())
        labels->addItem(item);
    rows->addWidget(labels);
    rows->addWidget(new DetailSingleItemWebView(QStringLiteral("Description"), QStringLiteral("<p>Hi</p>"), screen));
    rows->addStretch();
    QCoreApplication::processEvents();
    for (DetailMultiItems *block : {people, organisations, labels})
        block->reload();
    QCoreApplication::processEvents();
    EXPECT_EQ(people->cells().size(), 3);
    EXPECT_EQ(labels->cells()[2]->width(), labels->collectionView()->width());
    EXPECT_GT(labels->cells()[2]->height(), 30);
    QTest::qWait(100);
    EXPECT_TRUE(UiDriver::grab(window.get(), componentPicture(QStringLiteral("request-blocks-tour"))));
}

} // namespace
