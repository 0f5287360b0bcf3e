#include "session/SessionScreenTest.h"

#include "RequestRoutes.h"

#include "details/ApprovalAction.h"
#include "details/ApprovalUsers.h"
#include "details/DetailSingleItem.h"
#include "details/Details.h"
#include "details/WaitingForApprovalView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PaddingLabel.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/StackView.h"
#include "ui/CustomImageView.h"

#include <QPushButton>
#include <QTextDocument>

#include <nlohmann/json.hpp>

namespace {

using platform::Json;
using testsite::Reply;

const std::string kDetailsApprovalsModels = "/rest/servicedesk/1/customer/models";
const std::string kDecision = "/rest/servicedeskapi/request/DESK-1/approval/7";

Json detailsApprovalsParse(const char *text) { return Json::parse(QByteArray(text)); }

// The builders reachable from a test; the screen is otherwise the app's own.
class ApprovalsDetails : public Details {
public:
    using Details::renderApprovalActions;
    using Details::renderPendingApprovals;
};

QString detailsApprovalsPlain(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

class DetailsApprovalsTest : public SessionScreenTest {
protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        window->resize(390, 800);
    }

    // The screen as an opener shows it; with a portal it loads the request from the site.
    ApprovalsDetails *open(const QString &key, const QString &portal)
    {
        auto *details = new ApprovalsDetails;
        details->issueKey = key;
        details->portalId = portal;
        QObject::connect(details, &Details::detailsFilled, &context, [this] { ++filled; });
        navigation = new platform::NavigationController(details);
        bool shown = false;
        window->rootViewController()->present(navigation, false, [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        return details;
    }

    bool waitLoaded(Details *details, int loads)
    {
        return QTest::qWaitFor([&] { return filled >= loads && !details->activityIndicatorView->isAnimating(); },
                               10000);
    }

    static ApprovalAction *buttons(Details *details)
    {
        const QList<QWidget *> rows = details->detailStackView->arrangedSubviews();
        for (QWidget *row : rows)
            if (auto *bar = qobject_cast<ApprovalAction *>(row))
                return bar;
        return nullptr;
    }

    static QList<WaitingForApprovalView *> pendingBlocks(Details *details)
    {
        QList<WaitingForApprovalView *> found;
        for (QWidget *row : details->detailStackView->arrangedSubviews())
            if (auto *block = qobject_cast<WaitingForApprovalView *>(row))
                found << block;
        return found;
    }

    // Opens DESK-1, which waits for the customer's approval, and presses one of its buttons.
    void decide(QPushButton *(ApprovalAction::*button)() const, const std::string &decision)
    {
        ApprovalsDetails *details = open(QStringLiteral("DESK-1"), QStringLiteral("1"));
        ASSERT_TRUE(waitLoaded(details, 1));
        ApprovalAction *bar = buttons(details);
        ASSERT_TRUE(bar);
        const QList<QWidget *> rows = details->detailStackView->arrangedSubviews();
        ASSERT_GE(rows.size(), 2);
        auto *summary = qobject_cast<DetailSingleItem *>(rows[0]);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->labelFieldTitle()->text(), text("summary"));
        EXPECT_EQ(rows[1], bar) << "the buttons come right after the summary";
        EXPECT_EQ(details->approvalId, QStringLiteral("7"));
        ASSERT_EQ(site.requestsTo(kDetailsApprovalsModels).size(), 1u);

        ASSERT_TRUE(UiDriver::click((bar->*button)()));
        ASSERT_TRUE(waitLoaded(details, 2));
        const auto posts = site.requestsTo(kDecision);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].method, "POST");
        EXPECT_EQ(nlohmann::json::parse(posts[0].body), nlohmann::json({{"decision", decision}}));
        EXPECT_EQ(posts[0].header("X-Atlassian-Token"), "no-check");
        EXPECT_EQ(posts[0].header("X-ExperimentalApi"), "opt-in");
        EXPECT_EQ(site.requestsTo(kDetailsApprovalsModels).size(), 2u) << "the request loads again";
        // The site no longer lets the customer answer, and nobody waits any more.
        EXPECT_FALSE(buttons(details));
        EXPECT_TRUE(pendingBlocks(details).isEmpty());
        EXPECT_FALSE(alert());
    }

    int filled = 0;
    platform::NavigationController *navigation = nullptr;
};

TEST_F(DetailsApprovalsTest, ApproveSendsItsDecisionAndTheRequestReloadsWithoutButtons)
{
    decide(&ApprovalAction::buttonApprove, "approve");
}

// The request's approvals come in pages: the older, decided one first, the newest, which the
// customer may answer, after it. Whatever the site's page size, the newest is judged on every
// page, each asked once from where the one before ended.
TEST_F(DetailsApprovalsTest, TheNewestApprovalIsJudgedOnEveryPage)
{
    const std::string list = "/rest/servicedeskapi/request/DESK-1/approval";
    for (const int pageSize : {testsite::RequestRoutes::kDefaultPageSize, 1}) {
        SCOPED_TRACE(pageSize);
        testsite::RequestRoutes::setPageSize(site, pageSize);
        site.clearRequests();
        filled = 0;
        ApprovalsDetails *details = open(QStringLiteral("DESK-1"), QStringLiteral("1"));
        ASSERT_TRUE(waitLoaded(details, 1));
        ASSERT_TRUE(buttons(details)) << "the newest approval waits for the customer";
        EXPECT_EQ(details->approvalId, QStringLiteral("7"));
        std::vector<std::string> targets;
        for (const auto &request : site.requestsTo(list))
            targets.push_back(request.target);
        const std::vector<std::string> asked =
            pageSize == 1 ? std::vector<std::string>({list, list + "?start=1"}) : std::vector<std::string>({list});
        EXPECT_EQ(targets, asked);
        navigation->dismiss(false);
        QTest::qWait(0);
    }
}

TEST_F(DetailsApprovalsTest, DeclineSendsItsDecisionWhateverTheButtonsRead)
{
    // The decision goes with the button, not with the words on it.
    ApprovalsDetails *probe = open(QStringLiteral("DESK-1"), QStringLiteral("1"));
    ASSERT_TRUE(waitLoaded(probe, 1));
    ASSERT_TRUE(buttons(probe));
    buttons(probe)->buttonDecline()->setText(text("approve"));
    ASSERT_TRUE(UiDriver::click(buttons(probe)->buttonDecline()));
    ASSERT_TRUE(waitLoaded(probe, 2));
    const auto posts = site.requestsTo(kDecision);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(posts[0].body), nlohmann::json({{"decision", "decline"}}));
    EXPECT_FALSE(buttons(probe));
}

TEST_F(DetailsApprovalsTest, ARefusedDecisionShowsTheSitesMessageAndKeepsTheButtons)
{
    site.script("POST", kDecision, Reply::json(R"({"errorMessage":"x"})", 400));
    ApprovalsDetails *details = open(QStringLiteral("DESK-1"), QStringLiteral("1"));
    ASSERT_TRUE(waitLoaded(details, 1));
    ApprovalAction *bar = buttons(details);
    ASSERT_TRUE(bar);

    ASSERT_TRUE(UiDriver::click(bar->buttonApprove()));
    EXPECT_FALSE(bar->buttonApprove()->isEnabled()) << "no second decision while one is on its way";
    EXPECT_FALSE(bar->buttonDecline()->isEnabled());
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), QStringLiteral("x"));
    EXPECT_FALSE(details->activityIndicatorView->isAnimating());
    EXPECT_EQ(site.requestsTo(kDetailsApprovalsModels).size(), 1u) << "nothing changed, nothing to reload";
    EXPECT_EQ(buttons(details), bar);
    EXPECT_TRUE(bar->buttonApprove()->isEnabled());
    EXPECT_TRUE(bar->buttonDecline()->isEnabled());
    EXPECT_FALSE(details->isDecisionInFlight());

    // The user may try again once the alert is closed.
    ASSERT_TRUE(alert()->triggerAction(alert()->actions().first()));
    site.clearScripts();
    ASSERT_TRUE(UiDriver::click(bar->buttonApprove()));
    ASSERT_TRUE(waitLoaded(details, 2));
    EXPECT_EQ(site.requestsTo(kDecision).size(), 2u);
    EXPECT_FALSE(buttons(details));
}

TEST_F(DetailsApprovalsTest, ADoubleClickSendsOneDecision)
{
    ApprovalsDetails *details = open(QStringLiteral("DESK-1"), QStringLiteral("1"));
    ASSERT_TRUE(waitLoaded(details, 1));
    ApprovalAction *bar = buttons(details);
    ASSERT_TRUE(bar);
    QPushButton *approve = bar->buttonApprove();
    // A double click: two clicks before the site has answered the first.
    QTest::mouseClick(approve, Qt::LeftButton);
    QTest::mouseClick(approve, Qt::LeftButton);
    QTest::mouseClick(bar->buttonDecline(), Qt::LeftButton);
    ASSERT_TRUE(waitLoaded(details, 2));
    QTest::qWait(100);
    const auto posts = site.requestsTo(kDecision);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(posts[0].body), nlohmann::json({{"decision", "approve"}}));
    EXPECT_FALSE(alert()) << "the site was never asked twice";
}

TEST_F(DetailsApprovalsTest, OnlyTheLastApprovalWithATextIdGetsButtons)
{
    struct Case {
        const char *name;
        const char *approvals;
        bool buttons;
    };
    const Case cases[] = {
        {"answerable", R"({"values":[{"id":"7","canAnswerApproval":true}]})", true},
        {"first answerable, last not",
         R"({"values":[{"id":"6","canAnswerApproval":true},{"id":"7","canAnswerApproval":false}]})", false},
        {"last answerable", R"({"values":[{"id":"6","canAnswerApproval":false},{"id":"7","canAnswerApproval":true}]})",
         true},
        {"answer flag as text", R"({"values":[{"id":"7","canAnswerApproval":"true"}]})", false},
        {"no flag", R"({"values":[{"id":"7"}]})", false},
        {"no id", R"({"values":[{"canAnswerApproval":true}]})", false},
        {"empty id", R"({"values":[{"id":"","canAnswerApproval":true}]})", false},
        {"numeric id", R"({"values":[{"id":7,"canAnswerApproval":true}]})", false},
        {"no values", R"({"size":0})", false},
        {"empty values", R"({"values":[]})", false},
    };
    ApprovalsDetails *details = open(QStringLiteral("SD-12"), QString());
    for (const Case &c : cases) {
        details->approvalActionView = nullptr;
        details->approvalId = QStringLiteral("before");
        details->renderApprovalActions(detailsApprovalsParse(c.approvals));
        auto *bar = qobject_cast<ApprovalAction *>(details->approvalActionView.data());
        EXPECT_EQ(bar != nullptr, c.buttons) << c.name;
        if (bar) {
            EXPECT_EQ(details->approvalId, QStringLiteral("7")) << c.name;
            EXPECT_EQ(bar->buttonApprove()->text(), text("approve")) << c.name;
            EXPECT_EQ(bar->buttonDecline()->text(), text("decline")) << c.name;
            delete bar;
        } else {
            EXPECT_EQ(details->approvalId, QStringLiteral("before")) << c.name;
        }
    }
}

TEST_F(DetailsApprovalsTest, EachPendingApprovalWithApproversGetsABlock)
{
    ApprovalsDetails *details = open(QStringLiteral("SD-12"), QString());
    details->renderPendingApprovals(detailsApprovalsParse(R"({"values":[
        {"id":"1","name":"Manager approval","finalDecision":"pending","approvers":[
            {"approver":{"displayName":"Ann","emailAddress":"ann@example.com",
                         "_links":{"avatarUrls":{"48x48":"http://127.0.0.1/a?s=48"}}},"approverDecision":"approved"},
            {"approver":{"displayName":"Bob","_links":{"avatarUrls":{"48x48":"http://127.0.0.1/b"}}},
             "approverDecision":"pending"},
            {"approver":{"displayName":"Cy"}}]},
        {"id":"2","name":"Shouted","finalDecision":"PENDING","approvers":[{"approver":{"displayName":"Dee"}}]},
        {"id":"3","name":"Nobody","finalDecision":"pending","approvers":[]},
        {"id":"4","name":"Done","finalDecision":"approved","approvers":[{"approver":{"displayName":"Eve"}}]},
        {"id":"5","finalDecision":"pending","approvers":[{"approver":{"displayName":"Fay"}}]}]})"));

    const QList<WaitingForApprovalView *> blocks = pendingBlocks(details);
    ASSERT_EQ(blocks.size(), 2);
    WaitingForApprovalView *block = blocks[0];
    EXPECT_EQ(block->approvalTitle()->text(), QStringLiteral("Approvals"));
    EXPECT_EQ(block->approvalFinalDecision()->text(), QStringLiteral("3 approval needed"));
    EXPECT_EQ(detailsApprovalsPlain(block->approvalStatus()), QStringLiteral("MANAGER APPROVAL"));
    EXPECT_TRUE(block->approvalStatus()->text().contains(QStringLiteral("background-color:#b0c1db")));
    EXPECT_EQ(details->waitingApproveView.data(), blocks[1]) << "the last block built";
    EXPECT_EQ(detailsApprovalsPlain(blocks[1]->approvalStatus()), QString()) << "an approval without a name";

    QList<ApprovalUsers *> rows;
    for (QWidget *row : block->arrangedSubviews())
        if (auto *user = qobject_cast<ApprovalUsers *>(row))
            rows << user;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->labelUserName()->text(), QStringLiteral("Ann"));
    EXPECT_EQ(rows[0]->labelEmail()->text(), QStringLiteral("ann@example.com"));
    EXPECT_FALSE(rows[0]->accessory()->text().isEmpty()) << "approved";
    EXPECT_TRUE(rows[1]->accessory()->text().isEmpty()) << "pending";
    EXPECT_EQ(rows[0]->imageView()->imageUrlString(), QStringLiteral("http://127.0.0.1/a?s=48&format=png"));
    EXPECT_EQ(rows[1]->imageView()->imageUrlString(), QStringLiteral("http://127.0.0.1/b?format=png"));
    EXPECT_EQ(rows[2]->imageView()->placeholderImageName(), QStringLiteral("default_User"));
    for (ApprovalUsers *person : rows)
        EXPECT_TRUE(person->imageView()->isRound()) << "people are drawn round";
    EXPECT_EQ(rows[2]->labelEmail()->text(), QString());
}

TEST_F(DetailsApprovalsTest, TheLoadPlacesTheButtonsAfterTheSummaryAndThePendingBlockLast)
{
    ApprovalsDetails *details = open(QStringLiteral("DESK-1"), QStringLiteral("1"));
    ASSERT_TRUE(waitLoaded(details, 1));
    const QList<QWidget *> rows = details->detailStackView->arrangedSubviews();
    ASSERT_FALSE(rows.isEmpty());
    auto *block = qobject_cast<WaitingForApprovalView *>(rows.last());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->approvalFinalDecision()->text(), QStringLiteral("2 approval needed"));
    EXPECT_EQ(detailsApprovalsPlain(block->approvalStatus()), QStringLiteral("MANAGER APPROVAL"));
    EXPECT_TRUE(UiDriver::findByText(window.get(), QStringLiteral("Morgan Manager")));
    EXPECT_TRUE(UiDriver::findByText(window.get(), text("approve")));
    EXPECT_TRUE(UiDriver::findByText(window.get(), text("decline")));
}

TEST_F(DetailsApprovalsTest, SectionTitlesAndSeparatorsGoWhereTheyAreAsked)
{
    ApprovalsDetails *details = open(QStringLiteral("SD-12"), QString());
    details->detailStackView->addArrangedSubview(new QLabel(QStringLiteral("a")));
    details->detailStackView->addArrangedSubview(new QLabel(QStringLiteral("b")));
    details->insertSectionTitle(1, QStringLiteral("SLA"));
    details->insertSeparator(3);
    const QList<QWidget *> rows = details->detailStackView->arrangedSubviews();
    ASSERT_EQ(rows.size(), 4);
    auto *title = qobject_cast<platform::PaddingLabel *>(rows[1]);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("SLA"));
    EXPECT_EQ(title->topInset(), 16);
    EXPECT_EQ(title->font().bold() || title->font().weight() >= QFont::Bold, true);
    EXPECT_EQ(rows[3]->objectName(), QStringLiteral("separator"));
    EXPECT_EQ(rows[3]->height(), 1);
    EXPECT_EQ(rows[3]->palette().color(QPalette::Window), platform::Color::fromHexString(QStringLiteral("#dadadb")));
}

} // namespace
