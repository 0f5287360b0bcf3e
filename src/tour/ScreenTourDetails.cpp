// A request's screen, its actions and its comments.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "TourCommentsScreen.h"
#include "details/Comment.h"
#include "details/CommentTextDocument.h"
#include "details/CommonRequestActions.h"
#include "details/Details.h"
#include "details/DetailsNavigationController.h"
#include "details/SharedWithActionSheet.h"
#include "details/SlaView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/StackView.h"
#include "platform/ui/ViewController.h"
#include "ui/DefaultPopUp.h"
#include "ui/ScrollableSegmentedControl.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace tour;

// Walks through a request's screen, its actions and its comments. The request's screen is opened
// three times, for a known request, an unknown one and the comment entry; on the known one the
// action sheet, the transitions, the share-with picker and the share sheet are visited before the
// activities tab. The comment part shows bodies for a server site and then a cloud site, each on
// its own navigation. Shots are taken after waiting for loads, and each navigation is dismissed
// before the next one is presented, except the one from presentRequestDetails, which stays up for
// its caller.
void ScreenTour::requestDetails(platform::ViewController *presenter)
{
    // One opening of the screen: the request to load and whether to start at the comment entry.
    struct Stop {
        const char *key;
        bool comment;
    };
    // DESK-1 gives the filled screen, DESK-404 the error page, and DESK-1 again with the comment
    // flag opens at the comment entry.
    for (const Stop stop : {Stop{"DESK-1", false}, Stop{"DESK-404", false}, Stop{"DESK-1", true}}) {
        auto *navigation = session_->app().screens().instantiateAs<DetailsNavigationController>(
            QStringLiteral("detailsNavigationController"));
        // A missing navigation and a top screen of another kind both end up as null here, and null
        // ends the whole walk, not just this stop.
        auto *screen = navigation ? qobject_cast<Details *>(navigation->topViewController()) : nullptr;
        if (!screen)
            return;
        // The key, the portal and the comment flag are set before present(), so the screen knows
        // its request by the time it is shown.
        screen->issueKey = QString::fromLatin1(stop.key);
        screen->portalId = QStringLiteral("1");
        screen->isComment = stop.comment;
        presenter->present(navigation, false);
        // True for both DESK-1 stops. The comment flag is tested first below, so the third stop
        // shoots only the comment entry and skips the long walk through the tabs.
        const bool filled = QString::fromLatin1(stop.key) == QStringLiteral("DESK-1");
        if (filled && !stop.comment)
            shoot(QStringLiteral("Request details"), QStringLiteral("loading"));
        // An indicator at rest could also mean that loading has not begun, so a load generation
        // above 0 is asked for too; the add-ons load on their own and are waited for separately.
        waitFor([screen] {
            return !screen->activityIndicatorView->isAnimating() && screen->loadGeneration() > 0
                   && !screen->addOnsLoading();
        });
        settle(300);
        if (stop.comment) {
            shoot(QStringLiteral("Request details"), QStringLiteral("comment entry"));
        } else if (filled) {
            shoot(QStringLiteral("Request details"), QStringLiteral("filled, details tab"));
            // The loop runs to its end, so the last SLA row wins. A request without one leaves
            // this null and the extra shot is skipped.
            QWidget *lastSla = nullptr;
            for (QWidget *row : screen->detailStackView->arrangedSubviews())
                if (qobject_cast<SlaView *>(row))
                    lastSla = row;
            if (lastSla) {
                // Scrolls only as far as needed to bring the row into view, with no margin around
                // it.
                screen->scrollView->ensureWidgetVisible(lastSla, 0, 0);
                settle(100);
                shoot(QStringLiteral("Request details"), QStringLiteral("filled, details tab, SLAs of each state"));
            }
            QScrollBar *bar = screen->scrollView->verticalScrollBar();
            // Half of the scroll range, for example 400 when the maximum is 800; a screen that
            // fits without scrolling has a maximum of 0 and stays at the top.
            bar->setValue(bar->maximum() / 2);
            shoot(QStringLiteral("Request details"), QStringLiteral("filled, details tab, field values"));
            bar->setValue(bar->maximum());
            shoot(QStringLiteral("Request details"), QStringLiteral("filled, details tab, pending approval"));
            // Back to the top before the action steps, which put their sheets and alerts over this
            // screen.
            screen->scrollView->verticalScrollBar()->setValue(0);
            requestActionsSheet(screen);
            requestActions(screen);
            // Segment 1, counting from 0, is the activities tab.
            screen->segmentController->setSelectedSegmentIndex(1);
            settle(300);
            shoot(QStringLiteral("Request details"), QStringLiteral("activities tab"));
            // The maximum is read again after the tab change has settled, because the activities
            // make the content another height than the details did.
            screen->scrollView->verticalScrollBar()->setValue(screen->scrollView->verticalScrollBar()->maximum());
            settle(300);
            shoot(QStringLiteral("Request details"), QStringLiteral("activities tab, end of the stream"));
        } else {
            shoot(QStringLiteral("Request details"), QStringLiteral("error page: no such request"));
        }
        navigation->dismiss(false);
        settle();
    }
}

// Runs three actions in turn on a screen that is already loaded. Each opens something over the
// screen after an answer from the site or a short delay, so each is waited for with a time limit
// and its shot is left out when nothing comes.
void ScreenTour::requestActions(Details *screen)
{
    // The request's transitions, the comment screen of one (left without sending, so the
    // tour's request keeps them), the share-with picker and the share sheet of its link.
    const auto topAlert = [this] { return platform::AlertController::topAlert(window()); };
    CommonRequestActions::loadTransitions(screen, screen->activityIndicatorView, screen->issueKey);
    // Checking the content's type keeps another alert from being taken for the list, and makes the
    // cast inside the block sure to succeed.
    if (waitFor([topAlert] { return topAlert() && qobject_cast<DefaultPopUp *>(topAlert()->contentViewController()); }, 5000)) {
        shoot(QStringLiteral("Transitions"), QStringLiteral("list of the request's transitions"));
        auto *list = qobject_cast<DefaultPopUp *>(topAlert()->contentViewController());
        // An index path is section, then row: {0, 1} chooses the second transition.
        list->didSelectRow(list->tableView(), {0, 1});
        platform::NavigationController *navigation = screen->navigationController();
        if (waitFor([navigation] { return qobject_cast<Comment *>(navigation->topViewController()) != nullptr; }, 3000)) {
            shoot(QStringLiteral("Transition comment"), QStringLiteral("empty, placeholder shown"));
            navigation->popViewController(false);
            settle();
        }
    }
    CommonRequestActions::showActionSheet(screen->issueKey, screen->activityIndicatorView, screen, {});
    // The picker is on screen before its search has ended. Rows must be there as well, because the
    // first one is ticked right after.
    if (waitFor([topAlert] {
            auto *picker = topAlert() ? qobject_cast<SharedWithActionSheet *>(topAlert()->contentViewController()) : nullptr;
            return picker && !picker->isSearching() && !picker->rows().isEmpty();
        }, 5000)) {
        auto *picker = qobject_cast<SharedWithActionSheet *>(topAlert()->contentViewController());
        picker->didSelectRow(picker->tableView(), {0, 0});
        settle(300);
        shoot(QStringLiteral("Share-with picker"), QStringLiteral("people and an organisation, one ticked"));
    }
    // Stands outside the condition, so a picker that never got its rows is closed too and does not
    // lie under the share sheet.
    answerTopAlert();
    CommonRequestActions::shareRequestLink(screen->issueKey, screen->portalId, screen);
    if (waitFor([topAlert] { return topAlert() != nullptr; }, 3000))
        shoot(QStringLiteral("Share sheet"), QStringLiteral("the request's link"));
    answerTopAlert();
}

// Shows comment bodies as two kinds of site deliver them. The server comments are added without
// media data; the cloud comment brings the media files, the endpoint and the site it belongs to.
void ScreenTour::comments(platform::ViewController *presenter)
{
    // Server site: relative links and pictures made absolute, linked files with their
    // thumbnail and marks after the text.
    auto *server = new TourCommentsScreen(text("activities"));
    auto *navigation = new platform::NavigationController(server);
    presenter->present(navigation, false);
    // Kept because this comment holds the picture and the attachments: the wait and the PDF step
    // below need its view. The second comment has only an outside link and a mail address.
    CommentDetailView *first = server->addComment(
        QStringLiteral("Jane Doe"),
        QStringLiteral("<p>The printer on floor 3 is jammed again, see <a href=\"/browse/DESK-1\">DESK-1</a>. "
                       "Here is what the panel shows:</p><p><img src=\"/secure/attachment/10100/panel.png\"></p>"
                       "<p>Attached: <a href=\"/secure/attachment/10101/tray.png\">tray.png</a>, "
                       "<a href=\"/secure/attachment/10102/report.pdf\">report.pdf</a>, "
                       "<a href=\"/secure/attachment/10103/noise.mov\">noise.mov</a> and "
                       "<a href=\"/secure/attachment/10104/voicemail.m4a\">voicemail.m4a</a>.</p>"));
    server->addComment(QStringLiteral("Demo Customer"),
                       QStringLiteral("<p>Thanks! Our guide is at <a class=\"external-link\" "
                                      "href=\"https://example.com/printers\">example.com/printers</a>, or write to "
                                      "<a href=\"mailto:help@example.com\">help@example.com</a>.</p>"));
    // Link previews and pictures inside the text load apart from each other, so both have to be
    // finished before the shot.
    waitFor([first] { return first->linkPreviewsFinished() && first->textDocument()->picturesPending() == 0; }, 8000);
    settle(300);
    shoot(QStringLiteral("Comments"), QStringLiteral("server site: thumbnail, PDF, video and sound marks"));

    // A tapped PDF is downloaded once and read in the app.
    bool previewed = false;
    // Connected before the link is opened, so a preview that appears at once is not missed. The
    // flag is captured by reference and lives until the method returns; the view as context ends
    // the connection when it is destroyed.
    QObject::connect(first, &CommentDetailView::previewShown, first,
                     [&previewed](CommentDetailView::Preview, const QUrl &) { previewed = true; });
    first->openLink(QUrl(serverUrl_ + QStringLiteral("/secure/attachment/10102/report.pdf")));
    if (waitFor([&previewed] { return previewed; }, 8000)) {
        settle(500);
        shoot(QStringLiteral("Comments"), QStringLiteral("PDF attachment opened"));
        // The preview is presented over the comments, so it is dismissed first and the comments'
        // own navigation after it.
        if (platform::ViewController *pdf = navigation->presentedViewController())
            pdf->dismiss(false);
        settle();
    }
    navigation->dismiss(false);
    settle();

    // Cloud site: attachment pictures from the media service with the request's token, an
    // embedded video as a plain link.
    auto cloudSite = std::make_shared<UserInfo>();
    cloudSite->url = cloudUrl_;
    CommentDetailView::Media media;
    // Pairs attachment ids with media ids: photo 10001 is m1, video 10002 is m2, picture 10003 is
    // m3. The PDF, 10004, has no entry and appears in the body as a link only.
    media.mediaFiles = QList<platform::Json>{
        platform::Json::parse(R"({"attachmentId":10001,"attachmentMediaApiId":"m1"})"),
        platform::Json::parse(R"({"attachmentId":10002,"attachmentMediaApiId":"m2"})"),
        platform::Json::parse(R"({"attachmentId":10003,"attachmentMediaApiId":"m3"})")};
    media.endpointUrl = cloudUrl_ + QStringLiteral("/media");
    media.token = QStringLiteral("read-token");
    media.clientId = QStringLiteral("kelvaron");
    auto *cloud = new TourCommentsScreen(text("activities"));
    auto *cloudNavigation = new platform::NavigationController(cloud);
    presenter->present(cloudNavigation, false);
    CommentDetailView *photo = cloud->addComment(
        QStringLiteral("Jane Doe"),
        QStringLiteral("<p>The new badge photo: <a href=\"/secure/attachment/10001/photo.png\">"
                       "<img src=\"/secure/thumbnail/10001/photo.png\"></a></p>"
                       "<p>And the screen right after the logo:</p><p><img src=\"/secure/attachment/10003/screen.png\"></p>"
                       "<p><object><embed src=\"/secure/attachment/10002/startup.mp4\"></object></p>"
                       "<p>The quote is in <a href=\"/secure/attachment/10004/quote.pdf\">quote.pdf</a>.</p>"),
        media, cloudSite);
    waitFor([photo] { return photo->linkPreviewsFinished() && photo->textDocument()->picturesPending() == 0; }, 8000);
    settle(300);
    shoot(QStringLiteral("Comments"), QStringLiteral("cloud site: media thumbnails, a video link and a PDF mark"));
    cloudNavigation->dismiss(false);
    settle();
}

// Opens DESK-1 and returns its screen after waiting for the load, or null when the registry gives
// no such screen. The navigation is left presented, so the caller has to dismiss it. A wait that
// runs out does not change the result.
Details *ScreenTour::presentRequestDetails(platform::ViewController *presenter)
{
    auto *navigation = session_->app().screens().instantiateAs<DetailsNavigationController>(
        QStringLiteral("detailsNavigationController"));
    auto *screen = navigation ? qobject_cast<Details *>(navigation->topViewController()) : nullptr;
    if (!screen)
        return nullptr;
    screen->issueKey = QStringLiteral("DESK-1");
    screen->portalId = QStringLiteral("1");
    presenter->present(navigation, false);
    waitFor([screen] {
        return !screen->activityIndicatorView->isAnimating() && screen->loadGeneration() > 0
               && !screen->addOnsLoading();
    });
    return screen;
}
