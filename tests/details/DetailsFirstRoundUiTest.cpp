#include "DetailsScreenFixture.h"

#include "details/DetailMultiItems.h"
#include "details/DetailSingleItem.h"
#include "details/SlaView.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/StackView.h"
#include "support/PaintCount.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

const std::string kDetailsFirstRoundModels = "/rest/servicedesk/1/customer/models";
const std::string kEditConfig = "/rest/jsdutils/1.0/request-edit-config/10000/25";
const std::string kDetailsFirstRoundPanelData = "/forms-service/customer-portal/request-details-right-panel-data";
const std::string kDetailsFirstRoundDataFeedPage = "/plugins/servlet/data-feed/panel";
const std::string kExtenderIssue = "/forms-service/request-details/issue/10010";

// A row of the details tab as it stood on screen.
struct ShownRow {
    QPointer<QWidget> row;
    QRect onScreen;
};

// The request screen one round trip after it was opened: the sections the first round's
// answers hold are on screen while what takes a second round (the edit permission, the
// add-ons' services) is still held by the site, and its arrival moves none of them.
class DetailsFirstRoundTest : public DetailsScreenFixture<> {
protected:
    QRect onScreen(QWidget *row) const { return QRect(row->mapTo(window.get(), QPoint(0, 0)), row->size()); }

    std::vector<ShownRow> shownRows(Details *details) const
    {
        std::vector<ShownRow> rows;
        for (QWidget *row : details->detailStackView->arrangedSubviews())
            if (row->isVisible())
                rows.push_back({row, onScreen(row)});
        return rows;
    }

    // Waits until the summary row has been painted into the window.
    bool waitSummaryPainted(Details *details, PaintCount &paints)
    {
        return QTest::qWaitFor(
            [&] {
                const QList<QWidget *> rows = details->detailStackView->arrangedSubviews();
                auto *summary = rows.isEmpty() ? nullptr : qobject_cast<DetailSingleItem *>(rows.first());
                if (!summary)
                    return false;
                // A widget that painted may be gone since: the painted are compared, not read.
                QList<const QObject *> ours{summary};
                for (const QWidget *part : summary->findChildren<QWidget *>())
                    ours << part;
                for (const QObject *painted : paints.take())
                    if (ours.contains(painted))
                        return true;
                return false;
            },
            10000);
    }

    // Every row shown before stands where it stood, the same widget in the same place.
    void expectUnmoved(const std::vector<ShownRow> &before, Details *details)
    {

        const QList<QWidget *> now = details->detailStackView->arrangedSubviews();
        for (size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(before[i].row) << "the row was built again";
            EXPECT_TRUE(now.contains(before[i].row.data()));
            EXPECT_EQ(onScreen(before[i].row), before[i].onScreen) << before[i].row->metaObject()->className();
        }
    }

    // Waits for condition while checking, at every turn of the event loop (so before every
    // frame), that the rows shown before stand where they stood.
    bool waitWatching(const std::function<bool()> &condition, const std::vector<ShownRow> &before)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (const ShownRow &shown : before)
                if (shown.row && onScreen(shown.row) != shown.onScreen) {
                    ADD_FAILURE() << shown.row->metaObject()->className() << " moved from " << shown.onScreen.top() << "+"
                                  << shown.onScreen.height() << " to " << onScreen(shown.row).top() << "+"
                                  << shown.row->height();
                    return false;
                }
        }
        return true;
    }

    static bool offersEdit(const Details *details)
    {
        for (const DefaultDataHolder &action : details->modelArray)
            if (action.key == u"edit"_s)
                return true;
        return false;
    }
};

TEST_F(DetailsFirstRoundTest, AServerRequestIsOnScreenBeforeItsEditPermissionWhichMovesNothing)
{
    site.hold("GET", kEditConfig);
    PaintCount paints(qApp);
    Details *details = show(u"DESK-1"_s, u"1"_s);
    ASSERT_TRUE(waitSummaryPainted(details, paints));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("GET", kEditConfig) == 1; }, 10000))
        << "the edit permission is asked for";
    EXPECT_FALSE(details->activityIndicatorView->isAnimating()) << "the load ended with its first round";
    EXPECT_FALSE(offersEdit(details));
    // The header, the people it is shared with, its fields and the server's SLAs: the
    // whole tab, chips laid out, in its first frame.
    for (const char *key : {"summary", "status", "creator", "serviceDesk", "requestType", "date"})
        EXPECT_TRUE(UiDriver::findByText(details->view(), text(key))) << key;
    EXPECT_TRUE(UiDriver::findByText(details->view(), u"Time to first response"_s));
    const QList<DetailMultiItems *> chips = details->detailStackView->findChildren<DetailMultiItems *>();
    ASSERT_FALSE(chips.isEmpty());
    for (DetailMultiItems *list : chips)
        EXPECT_FALSE(list->cells().isEmpty()) << list->labelFieldTitle()->text().toStdString();
    QCoreApplication::processEvents();
    const std::vector<ShownRow> before = shownRows(details);
    ASSERT_GE(before.size(), 8u);
    const int scrolled = details->scrollView->verticalScrollBar()->value();

    site.release("GET", kEditConfig);
    ASSERT_TRUE(waitWatching([&] { return offersEdit(details); }, before));
    EXPECT_EQ(details->modelArray.first().key, u"edit"_s) << "the sheet is led by it";
    QTest::qWait(50);
    expectUnmoved(before, details);
    EXPECT_EQ(int(details->detailStackView->arrangedSubviews().size()), int(before.size()));
    EXPECT_EQ(details->scrollView->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(site.requestsTo(kEditConfig).size(), 1u);
}

TEST_F(DetailsFirstRoundTest, ACloudRequestIsOnScreenBeforeItsAddOnsWhoseRowsJoinBelowIt)
{
    testsite::FakeSite &cloud = useCloud();
    services->settings().set(u"nFeedCloudServiceURL"_s, cloudUrl() + u"/datafeed-service"_s);
    cloud.hold("GET", kDetailsFirstRoundPanelData);
    cloud.hold("GET", kDetailsFirstRoundDataFeedPage);
    cloud.hold("GET", kExtenderIssue);
    PaintCount paints(qApp);
    Details *details = show(u"DESK-1"_s, u"1"_s);
    ASSERT_TRUE(waitSummaryPainted(details, paints));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cloud.heldAnswers("GET", kDetailsFirstRoundPanelData) == 1 && cloud.heldAnswers("GET", kDetailsFirstRoundDataFeedPage) == 1; },
        10000));
    EXPECT_TRUE(details->detailStackView->findChildren<SlaView *>().isEmpty());
    EXPECT_TRUE(UiDriver::findByText(details->view(), text("creator")));
    QCoreApplication::processEvents();
    const std::vector<ShownRow> before = shownRows(details);
    ASSERT_GE(before.size(), 7u);
    const int shownCount = int(details->detailStackView->arrangedSubviews().size());
    const int lastBottom = before.back().onScreen.bottom();

    // The SLAs and the data-feed values join; no frame on the way shows a row of the first
    // round elsewhere, and they stand below it.
    cloud.release("GET", kDetailsFirstRoundPanelData);
    cloud.release("GET", kDetailsFirstRoundDataFeedPage);
    ASSERT_TRUE(waitWatching(
        [&] {
            return details->detailStackView->findChildren<SlaView *>().size() == 7
                   && int(details->detailStackView->arrangedSubviews().size()) > shownCount + 9
                   && cloud.heldAnswers("GET", kExtenderIssue) == 1;
        },
        before))
        << details->detailStackView->findChildren<SlaView *>().size() << " SLA rows, "
        << details->detailStackView->arrangedSubviews().size() - shownCount << " rows joined, "
        << cloud.heldAnswers("GET", kExtenderIssue) << " held";
    QTest::qWait(50);
    expectUnmoved(before, details);
    const QList<QWidget *> rows = details->detailStackView->arrangedSubviews();
    for (int i = shownCount; i < rows.size(); ++i)
        EXPECT_GT(onScreen(rows[i]).top(), lastBottom) << "row " << i << " joins below what was shown";

    // The extender's own fields, a third round, join below those. Only where the rows end up
    // is checked here: the layout may take a few frames to settle them.
    const std::vector<ShownRow> withAddOns = shownRows(details);
    cloud.release("GET", kExtenderIssue);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !details->addOnsLoading() && details->detailStackView->arrangedSubviews().size() > rows.size(); },
        10000));
    QTest::qWaitFor(
        [&] {
            return std::all_of(withAddOns.begin(), withAddOns.end(), [&](const ShownRow &shown) {
                return shown.row && onScreen(shown.row) == shown.onScreen;
            });
        },
        5000);
    expectUnmoved(withAddOns, details);
}

// The screen as its first frame showed it: the details tab's rows and where they stood, and
// how many activity rows were built, when a row of the tab was first painted.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(Details *details) : details_(details) { qApp->installEventFilter(this); }
    std::vector<ShownRow> rows;
    int activityRows = -1;
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || painted || !watched->isWidgetType()
            || !details_->detailStackView->isAncestorOf(static_cast<QWidget *>(watched)))
            return false;
        painted = true;
        QWidget *window = details_->view()->window();
        for (QWidget *row : details_->detailStackView->arrangedSubviews())
            if (row->isVisible())
                rows.push_back({row, QRect(row->mapTo(window, QPoint(0, 0)), row->size())});
        activityRows = int(details_->approvedStatus->arrangedSubviews().size());
        return false;
    }

private:
    Details *details_;
};

// What the first screen shows is in the first frame; the rows below it are built right after
// that frame and join below, moving nothing.
TEST_F(DetailsFirstRoundTest, RowsBelowTheFirstScreenJoinRightAfterItsFrameAndMoveNothing)
{
    site.hold("POST", kDetailsFirstRoundModels);
    Details *details = show(u"DESK-1"_s, u"1"_s);
    FirstFrame firstFrame(details);
    site.release("POST", kDetailsFirstRoundModels);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstFrame.painted; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return details->detailStackView->findChildren<QWidget *>(u"attachmentsSection"_s).size() == 1; }, 10000));
    QTest::qWait(50);
    const QList<QWidget *> rows = details->detailStackView->arrangedSubviews();
    ASSERT_FALSE(firstFrame.rows.empty());
    EXPECT_LT(firstFrame.rows.size(), size_t(rows.size())) << "the first frame waits for no row below the first screen";
    const QWidget *page = details->scrollView->viewport();
    EXPECT_GE(firstFrame.rows.back().onScreen.bottom(), page->mapTo(window.get(), QPoint(0, page->height())).y())
        << "the first frame covers the first screen";
    for (size_t i = 0; i < firstFrame.rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(firstFrame.rows[i].row);
        EXPECT_EQ(rows.value(qsizetype(i)), firstFrame.rows[i].row.data()) << "the later rows join below";
        EXPECT_EQ(onScreen(firstFrame.rows[i].row), firstFrame.rows[i].onScreen);
    }
}

TEST_F(DetailsFirstRoundTest, TheHiddenActivitiesTabIsBuiltAfterTheDetailsTabsFrameOrAtOnceWhenChosenFirst)
{
    site.hold("POST", kDetailsFirstRoundModels);
    Details *details = show(u"DESK-1"_s, u"1"_s);
    FirstFrame firstFrame(details);
    site.release("POST", kDetailsFirstRoundModels);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return firstFrame.painted && !details->approvedStatus->arrangedSubviews().isEmpty(); }, 10000));
    EXPECT_EQ(firstFrame.activityRows, 0) << "the details tab's frame waits for no activity row";
    const qsizetype built = details->approvedStatus->arrangedSubviews().size();
    navigation->dismiss(false);

    // Chosen before that frame, the tab is built then, once.
    site.hold("POST", kDetailsFirstRoundModels);
    details = show(u"DESK-1"_s, u"1"_s);
    qsizetype shownAtOnce = -1;
    QObject context;
    QObject::connect(details, &Details::detailsFilled, &context, [&] {
        UiDriver::clickText(details->view(), text("activities"));
        shownAtOnce = details->approvedStatus->isVisible() ? details->approvedStatus->arrangedSubviews().size() : -1;
    });
    site.release("POST", kDetailsFirstRoundModels);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAtOnce >= 0; }, 10000));
    EXPECT_EQ(shownAtOnce, built);
    QTest::qWait(50);
    EXPECT_EQ(details->approvedStatus->arrangedSubviews().size(), built) << "built once";
}

} // namespace
