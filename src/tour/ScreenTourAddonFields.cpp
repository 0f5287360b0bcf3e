// The add-ons' rows of a cloud request: the extender's dynamic fields and bundle rows, and the
// data feed's values, below the request's own fields.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "AddonServiceRoutes.h"
#include "details/DetailSingleItem.h"
#include "details/Details.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/StackView.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace tour;

// Points the session's two add-on service addresses at the fake cloud site, opens a request's
// details, and takes one shot for each add-on with its first row scrolled to the top. The
// addresses are changed before the screen is presented, so its requests go to the fake services,
// and put back once it is dismissed.
void ScreenTour::requestAddonFields(platform::ViewController *presenter)
{
    // Held in a named variable so that it lasts until the method returns; an unnamed temporary
    // would end with this statement.
    const AsCloudSite cloud(cloudUrl_);
    const QString dataFeed = session_->settings().value(QStringLiteral("nFeedCloudServiceURL"));
    const QString forms = session_->settings().value(QStringLiteral("formsCloudServiceURL"));
    session_->settings().set(QStringLiteral("nFeedCloudServiceURL"),
                           cloudUrl_ + QString::fromLatin1(testsite::AddonServiceRoutes::kDataFeedServicePath));
    session_->settings().set(QStringLiteral("formsCloudServiceURL"),
                           cloudUrl_ + QString::fromLatin1(testsite::AddonServiceRoutes::kFormsServicePath));

    if (Details *screen = presentRequestDetails(presenter)) {
        settle(400);
        // Each add-on's first row at the top of the window, wherever its answer put it.
        const auto rowTitled = [screen](const QString &title) -> QWidget * {
            // Rows of other kinds fail the cast and are passed over. If several rows share a
            // title, the first one wins.
            for (QWidget *row : screen->detailStackView->arrangedSubviews()) {
                auto *single = qobject_cast<DetailSingleItem *>(row);
                if (single && single->labelFieldTitle()->text() == title)
                    return row;
            }
            return nullptr;
        };
        const struct {
            const char *firstRow;
            const char *state;
        } stops[] = {{"Meeting room", "cloud site: extender fields and bundle rows"},
                     {"Cost centre", "cloud site: data-feed values"}};
        for (const auto &stop : stops) {
            // An add-on whose row did not arrive costs only its own shot; the loop goes on to the
            // next.
            QWidget *first = rowTitled(QString::fromLatin1(stop.firstRow));
            if (!first)
                continue;
            // The row's top is measured in the scrolled content's own coordinates, which are also
            // the scroll bar's: a row 640 pixels down gives the value 640. The bar stops at its
            // maximum, so a row near the end may stand lower in the window.
            screen->scrollView->verticalScrollBar()->setValue(first->mapTo(screen->scrollView->widget(), QPoint()).y());
            settle(100);
            shoot(QStringLiteral("Request details"), QString::fromLatin1(stop.state));
        }
        screen->navigationController()->dismiss(false);
        settle();
    }
    // Outside the condition above, so the addresses are restored even when the details did not
    // open.
    session_->settings().set(QStringLiteral("nFeedCloudServiceURL"), dataFeed);
    session_->settings().set(QStringLiteral("formsCloudServiceURL"), forms);
}
