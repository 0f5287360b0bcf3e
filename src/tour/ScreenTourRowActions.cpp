// The actions of a row of the requests list: its "more" swipe action and the sheet the
// site's actions show in.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/TableView.h"
#include "requests/Requests.h"
#include "requests/RequestsCells.h"
#include "ui/ActionItemView.h"
#include "ui/AttachmentPopUp.h"
#include "ui/SwipeableCellActionsView.h"

using namespace tour;

// Opens the swipe actions of the list's first row, clicks the first of them and shoots the sheet
// that follows. Each step needs the one before it, so a missing row, a row not swiped within three
// seconds or an empty action list ends the stop early.
void ScreenTour::requestRowActions(Requests *list)
{
    auto *row = qobject_cast<RequestsCells *>(list->tableView->cellForRow({0, 0}));
    if (!row)
        return;
    row->showSwipeActions(false);
    if (!waitFor([row] { return row->state() == SwipeableCellState::swiped; }, 3000))
        return;
    settle(200);
    shoot(QStringLiteral("Requests"), QStringLiteral("row swiped: more and share"));
    const auto items = row->actionsView()->actionItemViews();
    if (items.isEmpty() || !items.first())
        return;
    QTest::mouseClick(items.first(), Qt::LeftButton);
    // Asked afresh on every poll, since the alert comes up after the click; only one holding an
    // AttachmentPopUp counts as the sheet.
    const auto sheet = [this] { return platform::AlertController::topAlert(window()); };
    if (waitFor([sheet] { return sheet() && qobject_cast<AttachmentPopUp *>(sheet()->contentViewController()); }, 5000))
        shoot(QStringLiteral("Requests"), QStringLiteral("the row's actions in their sheet"));
    answerTopAlert();
}
