// The demo form sending its files: one going up with its Cancel, one refused by the site
// with the field's retry offered and its badge saying why, and the request opening once
// every file is up.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "form/engine/CreateFunc.h"
#include "form/fields/text/TextFamilyField.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tour;

namespace {

// Fills the damage report with a summary and two files, sends it and shoots the upload under way,
// refused, explained and done. The photo is painted here and the note written to a temporary
// folder, so the stop needs no files from outside. Two scripted replies set the course: the first
// upload is held and then accepted, the second refused. Retrying from the field's row then lets
// the form finish and open the request. Each later picture depends on the stage before it, while
// the closing steps run either way.
QImage parcelPhoto()
{
    QImage image(480, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient floor(0, 0, 0, image.height());
    floor.setColorAt(0, QColor(0xe8, 0xe2, 0xd6));
    floor.setColorAt(1, QColor(0xa8, 0x9c, 0x88));
    painter.fillRect(image.rect(), floor);
    painter.setBrush(QColor(0xb0, 0x7a, 0x45));
    painter.setPen(QPen(QColor(0x6b, 0x45, 0x20), 4));
    // Centred across the image: 140 to the left, 200 of box and 140 to the right make 480.
    painter.drawRect(QRect(140, 110, 200, 150));
    return image;
}

} // namespace

void ScreenTour::attachmentUpload(platform::ViewController *presenter)
{
    CreateFields *form = presentDamageReport(presenter);
    if (!form)
        return;
    platform::NavigationController *navigation = form->navigationController();
    settle(300);
    auto *field = qobject_cast<AttachmentField *>(form->commonCreateFunc->fieldView(QStringLiteral("attachment")).get());
    if (!field) {
        // The form is already presented, so it has to be closed even when there is nothing to
        // shoot.
        navigation->dismiss(false);
        return;
    }
    if (auto *summary = qobject_cast<TextFamilyField *>(form->commonCreateFunc->fieldView(QStringLiteral("summary")).get()))
        summary->editingEnded(QStringLiteral("Parcel arrived dented"));

    // Deleted with its contents when the method returns, so the note stays on disk through the
    // upload and the retry.
    QTemporaryDir folder;
    QFile note(QDir(folder.path()).filePath(QStringLiteral("delivery-note.pdf")));
    if (note.open(QIODevice::WriteOnly)) {
        note.write("%PDF-1.4\n% delivery note\n");
        note.close();
    }
    field->addDocument(QUrl::fromLocalFile(note.fileName()), QString(), false, std::nullopt);
    CreateAttachmentObject photo;
    photo.objectType = QStringLiteral("image");
    photo.objectAny = QVariant(parcelPhoto());
    photo.isRemote = false;
    field->addItem(photo);
    emit field->presentationChanged();
    settle(200);

    // The first file is held back while the tour looks at it; the site refuses the second.
    const std::string upload = "/rest/servicedeskapi/servicedesk/1/attachTemporaryFile";
    // Each reply is scripted for one upload, so the retry below meets neither of them.
    site_->script("POST", upload,
                  testsite::Reply::json(R"({"temporaryAttachments":[{"temporaryAttachmentId":"t-held"}]})", 201)
                      .withDelay(2500),
                  1);
    site_->script("POST", upload, testsite::Reply::html("<html><body>Service unavailable</body></html>", 503), 1);
    form->createDataWithSender();
    // Index of the first file that has upload progress, or -1 when none has. With only the second
    // file going up it returns 1.
    const auto inFlight = [field] {
        for (int i = 0; i < field->collectionViewContentArray.size(); ++i)
            if (field->collectionViewContentArray.at(i).uploadProgress)
                return i;
        return -1;
    };
    if (waitFor([&] { return inFlight() >= 0; }, 5000)) {
        // On loopback the whole file leaves at once; the bar as a slower network shows it.
        field->setUploadProgress(inFlight(), 0.4);
        settle(150);
        shoot(QStringLiteral("Attachment upload"), QStringLiteral("uploading: 40 %, with Cancel"));
    }
    // Ten seconds leave room for the 2.5 second hold on the first file before the second is
    // refused.
    if (waitFor([field] { return field->uploadControls().retryEnabled; }, 10000)) {
        settle(300);
        shoot(QStringLiteral("Attachment upload"), QStringLiteral("failed, with retry"));
        // The widget is looked up by the field's id as its object name; without it the loop has no
        // cells and the retry is skipped.
        auto *row = window()->findChild<AttachmentFieldWidget *>(field->id());
        // The red badge of the refused file: what went wrong, and what the user can do.
        for (AttachmentCell *cell : row ? row->cells() : QList<AttachmentCell *>()) {
            if (!cell->collectionItem.errorMessage)
                continue;
            // On a refused file's cell this button brings up the reason; the row's own
            // buttonRetry, clicked further down, sends again.
            cell->buttonRetry()->click();
            if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }, 3000)) {
                settle(300);
                shoot(QStringLiteral("Attachment upload"), QStringLiteral("a failed file says why"));
                answerTopAlert();
            }
            // One explained failure is enough, and leaving here keeps a second alert from opening.
            break;
        }
        if (row)
            row->buttonRetry()->click();
        // A screen presented over the form is the sign that the request was created and opened.
        if (waitFor([form] { return form->presentedViewController() != nullptr; }, 10000)) {
            settle(800);
            shoot(QStringLiteral("Attachment upload"), QStringLiteral("done: the request opens"));
        }
    }
    // Checked outside the blocks above, since the request may have opened even if a picture was
    // missed. It is closed before the form beneath it.
    if (form->presentedViewController()) {
        form->dismiss(false);
        settle();
    }
    navigation->dismiss(false);
    settle();
}
