#include "session/SessionScreenTest.h"

#include "details/ApprovalView.h"
#include "details/CommentDetailView.h"
#include "details/Details.h"
#include "details/HistoryApprovalView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StackView.h"
#include "platform/ui/StatusOverlay.h"
#include "ui/CustomImageView.h"
#include "ui/ScrollableSegmentedControl.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>

namespace {

using platform::Json;
using namespace Qt::StringLiterals;

Json detailsActivityStreamParse(const char *text) { return Json::parse(QByteArray(text)); }

class StreamDetails : public Details {
public:
    using Details::renderActivityStream;
};

QString detailsActivityStreamPlain(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// n status changes named "s<first>" ... in stream order.
QList<Json> statusItems(int first, int n)
{
    QList<Json> items;
    for (int i = first; i < first + n; ++i) {
        Json item = Json::object();
        item.set("type", Json(u"status-update"_s));
        item.set("status", Json(u"s%1"_s.arg(i)));
        items << item;
    }
    return items;
}

class DetailsActivityStreamTest : public SessionScreenTest {
protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        // A phone held short: a page of lines is taller than the screen.
        window->resize(390, 500);
    }

    StreamDetails *open(const QString &key = u"SD-12"_s, const QString &portal = QString())
    {
        auto *details = new StreamDetails;
        details->issueKey = key;
        details->portalId = portal;
        QObject::connect(details, &Details::detailsFilled, &context, [this] { ++filled; });
        navigation = new platform::NavigationController(details);
        bool shown = false;
        window->rootViewController()->present(navigation, false, [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        return details;
    }

    // The user picks the activities tab.
    static void showActivities(Details *details)
    {
        ASSERT_TRUE(UiDriver::clickText(details->segmentController, text("activities")));
        ASSERT_EQ(details->segmentController->selectedSegmentIndex(), 1);
    }

    // The user scrolls to the end of the tab.
    static void scrollToBottom(Details *details)
    {
        QTest::qWait(10);
        QScrollBar *bar = details->scrollView->verticalScrollBar();
        if (bar->value() == bar->maximum())
            bar->setValue(0);
        ASSERT_GT(bar->maximum(), 0) << "the tab is taller than the screen";
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCoreApplication::processEvents();
    }

    static QList<QWidget *> rows(Details *details) { return details->approvedStatus->arrangedSubviews(); }

    // What each row of the activities tab reads: a line's text, a block's title.
    static QStringList texts(Details *details)
    {
        QStringList shown;
        for (QWidget *row : rows(details)) {
            if (auto *line = qobject_cast<HistoryApprovalView *>(row))
                shown << detailsActivityStreamPlain(line->labelHistoryApproval());
            else if (auto *block = qobject_cast<ApprovalView *>(row))
                shown << detailsActivityStreamPlain(block->labelTitle());
        }
        return shown;
    }

    static QString overlay(Details *details)
    {
        platform::StatusOverlay *o = platform::StatusOverlay::current(details->scrollView);
        return o && o->isVisible() ? o->status().description : QString();
    }

    QString statusText(int i) const { return text("requestStatusChangedTo") + u" s%1."_s.arg(i); }

    int filled = 0;
    platform::NavigationController *navigation = nullptr;
};

TEST_F(DetailsActivityStreamTest, PagesOfTwentyFollowTheScrollAndTheLastItemAlwaysComes)
{
    struct Case {
        const char *name;
        int unknownFirst;
        int known;
        std::vector<int> pages;  // rows after the load, then after each scroll to the bottom
    };
    const Case cases[] = {
        {"21 items in one page", 0, 21, {21, 21}},
        {"45 items", 0, 45, {20, 40, 45, 45}},
        {"three skipped first", 3, 60, {20, 43, 60}},
    };
    for (const Case &c : cases) {
        StreamDetails *details = open();
        showActivities(details);
        QList<Json> stream;
        for (int i = 0; i < c.unknownFirst; ++i)
            stream << detailsActivityStreamParse(R"({"type":"status-change","status":"elsewhere"})");
        stream << statusItems(c.unknownFirst, c.known);
        details->activityStream = stream;
        details->renderActivityStream();
        ASSERT_EQ(rows(details).size(), c.pages[0]) << c.name;
        for (size_t page = 1; page < c.pages.size(); ++page) {
            scrollToBottom(details);
            EXPECT_EQ(rows(details).size(), c.pages[page]) << c.name << " after scroll " << page;
        }
        EXPECT_EQ(details->numberOfCommentsShown, int(stream.size())) << c.name;
        if (c.unknownFirst) {
            // The skipped ones count against the first page's end, not its size.
            const QStringList shown = texts(details);
            EXPECT_EQ(shown.first(), statusText(3)) << c.name;
            EXPECT_EQ(shown.at(19), statusText(22)) << c.name;
        }
        navigation->dismiss(false);
    }
}

TEST_F(DetailsActivityStreamTest, TheNoActivityNoteStaysUntilAnItemIsShown)
{
    struct Case {
        const char *name;
        std::optional<QList<Json>> stream;
    };
    const Case cases[] = {
        {"absent", std::nullopt},
        {"empty", QList<Json>()},
        {"only kinds not shown", QList<Json>{detailsActivityStreamParse(R"({"type":"status-change"})"), detailsActivityStreamParse(R"({"status":"x"})")}},
    };
    for (const Case &c : cases) {
        StreamDetails *details = open();
        showActivities(details);
        details->activityStream = c.stream;
        details->renderActivityStream();
        EXPECT_TRUE(rows(details).isEmpty()) << c.name;
        EXPECT_EQ(overlay(details), text("noComments")) << c.name;
        navigation->dismiss(false);
    }
    StreamDetails *details = open();
    showActivities(details);
    details->activityStream = statusItems(0, 1);
    details->renderActivityStream();
    EXPECT_EQ(rows(details).size(), 1);
    EXPECT_EQ(overlay(details), QString());
}

TEST_F(DetailsActivityStreamTest, EachKindShowsItsBlockOrLine)
{
    StreamDetails *details = open();
    showActivities(details);
    details->activityStream = QList<Json>{
        detailsActivityStreamParse(R"({"type":"approver-decision","approverName":"Ann","decision":"approved","toStatus":"Done",
                  "avatarUrl":"http://127.0.0.1:1/ann","friendlyDate":"Today"})"),
        detailsActivityStreamParse(R"({"type":"approver-decision","approverName":"Ann","decision":"","toStatus":"Done",
                  "avatarUrl":"http://127.0.0.1:1/ann","friendlyDate":"Today"})"),
        detailsActivityStreamParse(R"({"type":"approver-decision","approverName":"Ann","decision":"declined","friendlyDate":"Today"})"),
        detailsActivityStreamParse(R"({"type":"status-update","friendlyDate":"Today"})"),
        detailsActivityStreamParse(R"({"type":"requester-comment","author":"Bo","comment":"<p>Hello there</p>","friendlyDate":"Mon"})"),
        detailsActivityStreamParse(R"({"type":"worker-comment","author":"Agent","comment":"<p>On it</p>","friendlyDate":"Tue",
                  "avatarUrl":"http://127.0.0.1:1/agent"})"),
        detailsActivityStreamParse(R"({"type":"approval-created","friendlyDate":"Wed"})"),
        detailsActivityStreamParse(R"({"type":"resolution-update","status":"Resolved","resolution":"Fixed","friendlyDate":"Thu"})"),
        detailsActivityStreamParse(R"({"type":"resolution-update","status":"Resolved","friendlyDate":"Thu"})"),
    };
    details->renderActivityStream();
    const QList<QWidget *> shown = rows(details);
    ASSERT_EQ(shown.size(), 9);
    EXPECT_EQ(details->itemsShown, 9) << "empty lines count too";

    auto *decided = qobject_cast<ApprovalView *>(shown[0]);
    ASSERT_TRUE(decided);
    EXPECT_EQ(detailsActivityStreamPlain(decided->labelTitle()), u"Ann approved "_s + text("thisRequest"));
    EXPECT_EQ(decided->labelDate()->text(), u"Today"_s);
    EXPECT_EQ(decided->imageView()->imageUrlString(), u"http://127.0.0.1:1/ann?format=png"_s);
    const QList<HistoryApprovalView *> decisionLines = decided->findChildren<HistoryApprovalView *>();
    ASSERT_EQ(decisionLines.size(), 1);
    EXPECT_EQ(detailsActivityStreamPlain(decisionLines[0]->labelHistoryApproval()),
              text("yourRequestWas") + u" APPROVED "_s + text("statusChangedTo") + u" DONE"_s);
    EXPECT_TRUE(decisionLines[0]->labelHistoryApproval()->text().contains(u"background-color:#cdecd6"_s));

    auto *undecided = qobject_cast<ApprovalView *>(shown[1]);
    ASSERT_TRUE(undecided);
    EXPECT_EQ(detailsActivityStreamPlain(undecided->labelTitle()), QString());
    EXPECT_FALSE(undecided->labelDate()->isHidden());
    EXPECT_EQ(undecided->labelDate()->text(), u"Today"_s);
    EXPECT_FALSE(undecided->imageView()->isHidden());
    EXPECT_TRUE(undecided->findChildren<HistoryApprovalView *>().isEmpty());

    auto *noStatus = qobject_cast<ApprovalView *>(shown[2]);
    ASSERT_TRUE(noStatus);
    EXPECT_TRUE(noStatus->findChildren<HistoryApprovalView *>().isEmpty());
    EXPECT_TRUE(noStatus->imageView()->isHidden()) << "no avatar, no gap";

    auto *emptyLine = qobject_cast<HistoryApprovalView *>(shown[3]);
    ASSERT_TRUE(emptyLine);
    EXPECT_EQ(detailsActivityStreamPlain(emptyLine->labelHistoryApproval()), QString());

    auto *comment = qobject_cast<ApprovalView *>(shown[4]);
    ASSERT_TRUE(comment);
    EXPECT_EQ(detailsActivityStreamPlain(comment->labelTitle()), u"Bo Mon"_s);
    EXPECT_TRUE(comment->labelDate()->isHidden());
    EXPECT_TRUE(comment->imageView()->isHidden());
    EXPECT_EQ(comment->contraintFromTitleToView(), ApprovalView::titleInsetWithoutPicture);
    const QList<CommentDetailView *> bodies = comment->findChildren<CommentDetailView *>();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_TRUE(bodies[0]->plainText().contains(u"Hello there"_s));
    EXPECT_EQ(bodies[0]->viewController.data(), details);

    auto *agent = qobject_cast<ApprovalView *>(shown[5]);
    ASSERT_TRUE(agent);
    EXPECT_EQ(detailsActivityStreamPlain(agent->labelTitle()), u"Agent Tue"_s);
    EXPECT_EQ(agent->imageView()->imageUrlString(), u"http://127.0.0.1:1/agent?format=png"_s);

    auto *requested = qobject_cast<HistoryApprovalView *>(shown[6]);
    ASSERT_TRUE(requested);
    EXPECT_EQ(detailsActivityStreamPlain(requested->labelHistoryApproval()), text("requestRequiresApproval") + u" Wed"_s);
    auto *resolved = qobject_cast<HistoryApprovalView *>(shown[7]);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(detailsActivityStreamPlain(resolved->labelHistoryApproval()), text("requestStatusChangedTo") + u" RESOLVED "_s
                                                           + text("withResolution") + u" Fixed. Thu"_s);
    auto *unresolved = qobject_cast<HistoryApprovalView *>(shown[8]);
    ASSERT_TRUE(unresolved);
    EXPECT_EQ(detailsActivityStreamPlain(unresolved->labelHistoryApproval()), QString());
}

TEST_F(DetailsActivityStreamTest, ALoadShowsTheSitesStreamAndAReloadStartsItAfresh)
{
    StreamDetails *details = open(u"DESK-1"_s, u"1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled >= 1 && !details->activityIndicatorView->isAnimating(); }, 10000));
    showActivities(details);
    const QStringList first = texts(details);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.first().startsWith(u"Demo Customer"_s)) << first.first().toStdString();
    EXPECT_EQ(details->itemsShown, int(first.size()));
    EXPECT_EQ(overlay(details), QString());

    details->loadDetails(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled >= 2 && !details->activityIndicatorView->isAnimating(); }, 10000));
    EXPECT_EQ(texts(details), first) << "nothing shown twice";
}

} // namespace
