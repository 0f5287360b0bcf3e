// The request screen's actions: the sheet with the screen's own items and the site's, the
// edit form it opens, and the comment box empty, written in and carrying files.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "attachments/AttachmentField.h"
#include "details/CommentCreateView.h"
#include "details/Details.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "ui/AttachmentPopUp.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>

using namespace tour;

namespace {

// Walks through the request screen's own actions: it opens the sheet, enters the edit form and
// comes back, then opens the comment box and shoots it empty, written in and with two files. The
// screen comes loaded from presentRequestDetails, and without one nothing is done. Two small
// helpers inside the method find the open sheet and choose a row by its key, which the edit and
// comment steps rely on. The picture attached at the end is painted in code, so no image file is
// needed.
QImage chargerPhoto()
{
    QImage image(480, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0x3a, 0x3f, 0x4a));
    painter.setBrush(QColor(0x20, 0x22, 0x28));
    painter.setPen(QPen(QColor(0x9a, 0xa0, 0xaa), 3));
    painter.drawRoundedRect(QRect(150, 120, 180, 110), 12, 12);
    painter.setBrush(QColor(0x4c, 0xd1, 0x6a));
    painter.drawEllipse(QPoint(300, 150), 8, 8);
    return image;
}

} // namespace

void ScreenTour::requestDetailsActions(platform::ViewController *presenter)
{
    Details *screen = presentRequestDetails(presenter);
    if (!screen)
        return;
    platform::NavigationController *navigation = screen->navigationController();
    // The sheet is shot with the site's actions beside the screen's own.
    waitFor([screen] { return screen->modelArray.size() > 2; });
    settle(300);

    // Null when no alert is up and also when the top alert holds something else, so it serves as
    // the test for both "open" and "closed".
    const auto sheet = [this] {
        platform::AlertController *alert = platform::AlertController::topAlert(window());
        return alert ? qobject_cast<AttachmentPopUp *>(alert->contentViewController()) : nullptr;
    };
    // A row of the sheet as a tap chooses it; the sheet closes first.
    const auto choose = [this, screen, sheet](const QString &key) {
        if (platform::BarButtonItem *actions = screen->navigationItem()->rightBarButtonItem())
            actions->trigger();
        if (!waitFor([sheet] { return sheet() != nullptr; }, 3000))
            return false;
        // The sheet's rows follow modelArray, so the index of the key is the row to choose: a key
        // at index 2 is chosen as {0, 2}.
        for (int row = 0; row < screen->modelArray.size(); ++row)
            if (screen->modelArray.at(row).key == key) {
                sheet()->didSelectRow(sheet()->tableView(), {0, row});
                // Reports success only once the sheet has gone, so that the caller's next step
                // does not meet it.
                return waitFor([sheet] { return sheet() == nullptr; }, 3000);
            }
        // No row has the key: the open sheet is closed here before the failure is reported.
        answerTopAlert();
        return false;
    };

    // Opened once just for the shot and closed again; choose() opens the sheet anew for each
    // action.
    if (platform::BarButtonItem *actions = screen->navigationItem()->rightBarButtonItem())
        actions->trigger();
    if (waitFor([sheet] { return sheet() != nullptr; }, 3000))
        shoot(QStringLiteral("Request actions"), QStringLiteral("edit, link, comment and the site's actions"));
    answerTopAlert();

    // The wait for the editor starts only after a successful choice. If either fails, the edit
    // part is skipped and the comment part still runs.
    if (choose(QStringLiteral("edit"))
        && waitFor([navigation] { return qobject_cast<CreateFields *>(navigation->topViewController()) != nullptr; }, 3000)) {
        auto *editor = qobject_cast<CreateFields *>(navigation->topViewController());
        waitFor([editor] { return !editor->isLoading() && !editor->activityIndicatorView->isAnimating(); });
        settle(300);
        shoot(QStringLiteral("Edit request"), QStringLiteral("opened from the request's actions"));
        navigation->popViewController(false);
        settle();
    }

    // viewComment is looked at only after the choice has succeeded; without the box there is
    // nothing more to shoot, so the screen is dismissed at once.
    if (!choose(Details::addCommentKey()) || !screen->viewComment)
        return navigation->dismiss(false);
    CommentCreateView *box = screen->viewComment;
    settle(200);
    shoot(QStringLiteral("Comment box"), QStringLiteral("empty, placeholder shown"));
    box->commentTextView()->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(box->commentTextView(), QStringLiteral("The other charger did not help either. It still shows "
                                                            "a black screen."));
    settle(100);
    shoot(QStringLiteral("Comment box"), QStringLiteral("filled"));

    // The attachment button opens the add menu; the files come as the pickers would give them.
    box->showAttachmentView();
    waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }, 3000);
    answerTopAlert();
    // The folder and its file are removed when this object goes out of scope, so it has to live
    // until the attachment has been shown.
    QTemporaryDir folder;
    QFile log(QDir(folder.path()).filePath(QStringLiteral("boot-log.txt")));
    // Closing writes the buffered text to disk before the field is given the file's path.
    if (log.open(QIODevice::WriteOnly)) {
        log.write("[    0.000000] Booting\n[    2.114000] display: no signal\n");
        log.close();
    }
    // Borrowed from the box, which keeps the ownership, so it must not be used once the box is
    // gone.
    AttachmentField *field = box->addAttachmentView.get();
    field->addDocument(QUrl::fromLocalFile(log.fileName()), QString(), false, std::nullopt);
    CreateAttachmentObject photo;
    photo.objectType = QStringLiteral("image");
    photo.objectAny = QVariant(chargerPhoto());
    photo.isRemote = false;
    field->addItem(photo);
    emit field->presentationChanged();
    settle(700);
    shoot(QStringLiteral("Comment box"), QStringLiteral("with attachments"));

    screen->goBack();
    settle();
    navigation->dismiss(false);
    settle();
}
