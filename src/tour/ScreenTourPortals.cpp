// The home tab, its categories, a portal's request types and the portal search.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "portals/AnnouncementViewController.h"
#include "portals/CategoryPortalsView.h"
#include "portals/CustomerServiceDeskPopUp.h"
#include "portals/PortalSearchController.h"
#include "portals/PortalSearchResults.h"
#include "portals/Portals.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "portals/ServiceDeskPopUp.h"
#include "ui/ReadMoreTextView.h"
#include "ui/SearchView.h"

#include <QLineEdit>

#include <array>

using namespace tour;

// Takes the home tab, the category pages, the request-type lists, two pick lists and the
// help-centre search through their states and pictures each one. Most steps follow one pattern:
// script the fake site's answer where a special one is needed, bring up the screen, wait until its
// load has ended, let it settle, then shoot. homeTab hands its navigation controller to
// categories, which pushes onto the same stack, while requestTypes and portalSearch present over a
// controller given to them. Scripted answers stay in site_ beyond a single step, so homeTab and
// categories clear them once their pictures are taken.
void ScreenTour::homeTab(platform::TabBarController *tabs)
{
    tabs->setSelectedIndex(0);
    // value(0) yields a null pointer for an empty list and qobject_cast passes null through, so a
    // missing tab or another root screen ends in the return below instead of a crash.
    auto *navigation = qobject_cast<platform::NavigationController *>(tabs->viewControllers().value(0));
    auto *home = navigation ? qobject_cast<Portals *>(navigation->viewControllers().value(0)) : nullptr;
    if (!home)
        return;
    // Pulls the refresh control and comes back once loadFinished has arrived. The signal is
    // connected before the pull, so a load that ends at once is still noticed.
    auto reload = [this, home] {
        bool done = false;
        // The connection's context object. It is declared after done and so destroyed before it,
        // which cuts the connection while the captured flag still exists; a signal that comes
        // after a timed-out wait can't write to a dead variable.
        QObject guard;
        QObject::connect(home, &Portals::loadFinished, &guard, [&done] { done = true; });
        home->refreshController->pull();
        waitFor([&done] { return done; });
        settle(300);
    };
    // The first load may have ended before anything could connect to its signal, so this wait
    // polls the row count instead of using reload's flag.
    waitFor([home] { return home->tableViewList->numberOfRows(0) > 0; });
    settle(300);
    shoot(QStringLiteral("Home tab"), QStringLiteral("portals with help-centre header and site switch"));

    // The help-centre search from the tab itself: its results take the list's place.
    if (PortalSearchController *search = home->searchController) {
        bool found = false;
        QObject guard;
        // Connected before output() starts the search, for the same reason as in reload, and cut
        // again when guard leaves this block.
        QObject::connect(search->searchResultsController(), &PortalSearchResults::searchFinished, &guard,
                         [&found] { found = true; });
        search->searchBar()->setText(QStringLiteral("vpn"));
        search->searchResultsController()->output();
        waitFor([&found] { return found; });
        settle(300);
        shoot(QStringLiteral("Home tab"), QStringLiteral("searching the help centre for vpn"));
        // Gives the list its place back before the theming pictures, which show the list and not
        // the results.
        search->end();
        settle();
    }

    // The theming add-on's layout: highlight cards above the help centre's portals and
    // categories, with banners behind the announcement icon.
    const std::string theme = R"({"key":"global","name":"Kelvaron Help Center","globalJsdThemingActivated":true,)"
        R"("sites":[{"key":"global","name":"Kelvaron Help Center"},{"key":"hr","name":"People & HR"}],)"
        R"("structures":[{"name":"Kelvaron Help Center","layout":{"groups":[)"
        R"({"sections":[{"modules":[{"type":"navhighlight","parameters":{"primary-text":"New here? Start with the onboarding guide",)"
        R"("href":"https://example.com/onboarding","card-item-0-bg-image":"/servicedesk/customer/portal/1/logo"}}]}]},)"
        R"({"sections":[{"modules":[{"type":"navcards"}]}]}]},)"
        R"("children":[{"itemType":"JSD","dataId":1,"name":"IT Support"},{"itemType":"JSD","dataId":2,"name":"Human Resources"},)"
        R"({"type":"SECTION","name":"Hardware and devices","url":"/plugins/servlet/desk/category/hw"},)"
        R"({"itemType":"LINK","name":"Company handbook","url":"https://example.com/handbook"}]}],)"
        R"("user":{"userGroups":["jira-servicedesk-users"]},"announcementBanners":[)"
        R"({"published":true,"id":21,"type":"warning","content":"The VPN gateway is replaced on Saturday: expect short outages.","closeable":true},)"
        R"({"published":true,"id":22,"type":"info","content":"New laptops can be ordered from the IT portal.","closeable":true},)"
        R"({"published":true,"id":23,"type":"alert","content":"Phishing mails claim to come from payroll. Do not open them.","closeable":false}]})";
    // The list on screen was loaded before this answer was scripted, so the layout shows only
    // after the reload that follows. The theme names two portals by dataId 1 and 2, one category
    // and one plain link, and carries three banners, of which the alert, 23, can't be closed.
    site_->script("GET", "/rest/refinedtheme-jsd/latest/client/site/global", testsite::Reply::json(theme));
    reload();
    shoot(QStringLiteral("Home tab"), QStringLiteral("theming layout with highlight card and announcements"));

    home->showAnnouncements();
    // The type of the top controller proves that the announcements were pushed. Without that check
    // the pop below could act on a stack that still has the home screen on top.
    if (waitFor([navigation] { return qobject_cast<AnnouncementViewController *>(navigation->topViewController()) != nullptr; },
                3000)) {
        shoot(QStringLiteral("Announcements"), QStringLiteral("warning, information and alert banners"));
        navigation->popViewController(false);
        settle();
    }
    // Clearing must come before the reload, or the list would be fetched with the theme once more.
    // It also leaves categories with no scripts but its own.
    site_->clearScripts();
    reload();
    categories(navigation);
}

void ScreenTour::categories(platform::NavigationController *navigation)
{
    // The key becomes the last part of the category's link, the title its heading, and the state
    // the caption of its picture.
    struct Stop {
        const char *key;
        const char *title;
        const char *state;
    };
    const std::string categoryApi = "/rest/refinedtheme-jsd/latest/client/category/";
    // The category has id 99, but the only structure has id 1 and a single child with id 5, so
    // nothing listed belongs to the category. The answer itself succeeds, which sets this stop
    // apart from the failure below.
    site_->script("GET", categoryApi + "missing",
                  testsite::Reply::json(R"({"category":{"id":99},"structures":[{"id":1,"children":[{"id":5}]}]})"));
    site_->script("GET", categoryApi + "broken", testsite::Reply::html("<html><body>Internal error</body></html>", 500));
    for (const Stop stop : {Stop{"cat1", "Getting started", "items with banner"},
                            Stop{"cat2", "Onboarding", "layout card and items"},
                            Stop{"missing", "Somewhere else", "no portals"}, Stop{"broken", "Broken", "failure"}}) {
        // Each stop gets a new screen. The wait below asks for a shown generation above 0, and a
        // screen reused from the stop before would already meet that with its old content.
        auto *category = session_->app().screens().instantiateAs<CategoryPortalsView>(QStringLiteral("categoryPortalsView"));
        if (!category)
            return;
        // Link and title are set before the push so that the screen has them when it comes up. For
        // cat1 the link is serverUrl_ followed by /plugins/servlet/desk/category/cat1.
        category->categoryLink = serverUrl_ + QStringLiteral("/plugins/servlet/desk/category/") + QString::fromLatin1(stop.key);
        category->setTitle(QString::fromLatin1(stop.title));
        navigation->pushViewController(category, false);
        // Taken straight after the push with no wait in between, as the loading state is gone once
        // the answer has been shown. One stop is enough for this picture.
        if (QByteArray(stop.key) == "cat1")
            shoot(QStringLiteral("Category"), QStringLiteral("loading"));
        // Both conditions are needed: the indicator also stands still before a load has begun, so
        // on its own it could end the wait too early.
        waitFor([category] { return category->shownGeneration() > 0 && !category->activityIndicatorView->isAnimating(); });
        settle(600);
        shoot(QStringLiteral("Category"), QString::fromLatin1(stop.state));
        navigation->popViewController(false);
        settle();
    }
    site_->clearScripts();
}

void ScreenTour::requestTypes(platform::ViewController *presenter)
{
    struct Stop {
        const char *portal;
        const char *title;
        const char *state;
    };
    // Portal 1 also serves for the loading picture, the full description, the group name and the
    // create form; the other two are pictured once each.
    for (const Stop stop : {Stop{"1", "IT SUPPORT", "grouped, portal announcement"},
                            Stop{"2", "HUMAN RESOURCES", "theming banner"}, Stop{"9", "NO SUCH PORTAL", "empty"}}) {
        auto *navigation = session_->app().screens().instantiateAs<RequestTypesNavigationController>(
            QStringLiteral("requestTypesNavigationController"));
        RequestList *list = navigation ? navigation->requestList() : nullptr;
        if (!list)
            return;
        // The list sits inside the navigation controller, so its portal and title are set through
        // requestList() before the whole is presented.
        list->portalId = QString::fromLatin1(stop.portal);
        list->setTitle(QString::fromLatin1(stop.title));
        presenter->present(navigation, false);
        if (QByteArray(stop.portal) == "1")
            shoot(QStringLiteral("Request types"), QStringLiteral("loading"));
        waitFor([list] { return list->shownGeneration() > 0 && !list->activityIndicatorView->isAnimating(); });
        settle(600);
        shoot(QStringLiteral("Request types"), QString::fromLatin1(stop.state));
        if (QByteArray(stop.portal) == "1") {
            ReadMoreTextView *description = list->requestDescription;
            // A null rectangle means that there is no toggle to click, and the picture of the full
            // text is then left out. Otherwise the click lands in the middle of the toggle,
            // rounded to whole pixels because mouseClick takes a QPoint.
            const QRectF more = description->readMoreToggleRect();
            if (!more.isNull()) {
                QTest::mouseClick(description, Qt::LeftButton, {}, more.center().toPoint());
                settle(300);
                shoot(QStringLiteral("Request types"), QStringLiteral("description read in full"));
            }
            list->showGroupName(0);
            if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }, 3000))
                shoot(QStringLiteral("Request types"), QStringLiteral("group name shown whole"));
            // Runs whether or not the wait above saw the alert, so that a late one doesn't stay
            // over the create form opened next, from the first row of the first group.
            answerTopAlert();
            list->openCreateForm({0, 0});
            settle(300);
            shoot(QStringLiteral("Create form"), QStringLiteral("opened from a request type"));
        }
        navigation->dismiss(false);
        settle();
    }

    auto *popUp = new ServiceDeskPopUp;
    // Portal id, project key, name and logo path. The third portal has a null path, so its logoUrl
    // is left unset and the list is seen with a row lacking a logo.
    const QList<std::array<const char *, 4>> portals = {
        {"1", "IT", "IT Support", "/rest/api/2/universal_avatar/view/type/project/id/10"},
        {"2", "HR", "Human Resources", "/rest/api/2/universal_avatar/view/type/project/id/11"},
        {"3", "FAC", "Facilities and Workplace Services", nullptr}};
    for (const auto &p : portals) {
        PortalDataHolder row;
        row.portalId = QString::fromLatin1(p[0]);
        row.projectKey = QString::fromLatin1(p[1]);
        row.projectName = QString::fromLatin1(p[2]);
        if (p[3])
            row.logoUrl = QString::fromLatin1(p[3]);
        popUp->arrayPortals.append(row);
    }
    // Copies the second row, Human Resources, as the chosen one. It must follow the loop, since
    // at(1) needs at least two rows in the array.
    popUp->checkedValues = popUp->arrayPortals.at(1);
    auto *holder = new platform::NavigationController(popUp);
    presenter->present(holder, false);
    settle(600);
    shoot(QStringLiteral("Service-desk pick list"), QStringLiteral("with the chosen portal"));
    // Key events go through the search bar as typing would, unlike a call to setText. Leaving case
    // aside, "it" occurs in "IT Support" and inside "Facilities", but not in "Human Resources".
    QTest::keyClicks(popUp->searchView()->searchBar(), QStringLiteral("it"));
    settle(300);
    shoot(QStringLiteral("Service-desk pick list"), QStringLiteral("filtered"));
    holder->dismiss(false);
    settle();
}

void ScreenTour::portalSearch(platform::ViewController *presenter)
{
    auto *results = session_->app().screens().instantiateAs<PortalSearchResults>(QStringLiteral("portalSearchResults"));
    if (!results)
        return;
    auto *navigation = new platform::NavigationController(results);
    results->setTitle(text("search"));
    presenter->present(navigation, false);
    settle(300);
    shoot(QStringLiteral("Help-centre search"), QStringLiteral("empty"));
    struct Stop {
        const char *text;
        const char *state;
        bool fail;
    };
    // The third stop repeats the word of the first, so the difference between their pictures comes
    // from the scripted failures and not from the search text.
    for (const Stop stop : {Stop{"printer", "filled", false}, Stop{"zzzz", "nothing found", false},
                            Stop{"printer", "both searches failed", true}}) {
        if (stop.fail) {
            // One refusal for the articles and one for the request types, since the search asks
            // both. The trailing 1 makes each a single-use answer, so no clearing is needed
            // afterwards.
            site_->script("GET", "/rest/servicedesk/knowledgebase/latest/articles/shared/search", testsite::Reply::empty(500), 1);
            site_->script("GET", "/rest/servicedesk/search/1/search/request-type", testsite::Reply::empty(500), 1);
        }
        {
            // Keeps setText from emitting textChanged, so the bar can't start a search of its own
            // beside the output() call below. The blocker ends with this block, and the bar
            // signals again after it.
            const QSignalBlocker quiet(results->searchBar);
            results->searchBar->setText(QString::fromLatin1(stop.text));
        }
        // With the bar's signals blocked, the text has to be handed to the results by hand before
        // output() is called.
        results->searchText = QString::fromLatin1(stop.text);
        results->output();
        if (QByteArray(stop.state) == "filled")
            shoot(QStringLiteral("Help-centre search"), QStringLiteral("loading"));
        // This looks at the indicator alone, so it depends on output() having started it before
        // returning; an indicator at rest would end the wait at once.
        waitFor([results] { return !results->activityIndicatorView->isAnimating(); });
        settle(500);
        shoot(QStringLiteral("Help-centre search"), QString::fromLatin1(stop.state));
        if (QByteArray(stop.state) == "filled") {
            // Section 1 holds the articles, below the request types, so its first row is brought
            // to the top for a picture of its own.
            results->tableView->scrollToRow({1, 0}, platform::TableView::ScrollPosition::Top);
            settle(300);
            shoot(QStringLiteral("Help-centre search"), QStringLiteral("articles"));
        }
    }
    navigation->dismiss(false);
    settle();

    auto *popUp = new CustomerServiceDeskPopUp;
    const QList<std::array<const char *, 4>> types = {
        {"11", "Printer or scanner problem", "Something is wrong with a printer or scanner.", "10500"},
        {"12", "Order printer ink", "Toner and ink cartridges for office printers.", "10501"},
        {"21", "Book a meeting room", "Rooms for more than ten people.", nullptr}};
    QList<RequestListDataHolder> hardware;
    QList<RequestListDataHolder> rooms;
    for (const auto &t : types) {
        // The first character of the id picks the group: 11 and 12 go to hardware, 21 goes to
        // rooms. The id must be set before that test, which reads through it. A null icon leaves
        // the field unset.
        RequestListDataHolder row;
        row.id = QString::fromLatin1(t[0]);
        row.name = QString::fromLatin1(t[1]);
        row.introHtml = platform::AttributedString(QString::fromLatin1(t[2]));
        if (t[3])
            row.icon = QString::fromLatin1(t[3]);
        (row.id->startsWith(u'1') ? hardware : rooms).append(row);
    }
    // Rows and group names are matched by position, so both lists need the same length and order:
    // index 0 is Hardware with two rows, index 1 Facilities with one.
    popUp->requestListDataArray = {hardware, rooms};
    popUp->sectionGroupName = {QStringLiteral("Hardware"), QStringLiteral("Facilities")};
    popUp->checkedValues = hardware.at(1);
    auto *holder = new platform::NavigationController(popUp);
    presenter->present(holder, false);
    settle(600);
    shoot(QStringLiteral("Request-type pick list"), QStringLiteral("with the chosen request type"));
    // Only "Order printer ink" has these letters in its name, so Hardware keeps a row while
    // Facilities is left with none.
    QTest::keyClicks(popUp->searchViewer->searchBar(), QStringLiteral("ink"));
    settle(300);
    shoot(QStringLiteral("Request-type pick list"), QStringLiteral("filtered, a section without matches"));
    holder->dismiss(false);
    settle();
}
