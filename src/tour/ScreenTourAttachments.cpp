// The attachment field: its row in its states, its cells and their upload looks, its alerts,
// the camera screen and the image editor, and the demo form that holds the field.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "TourFieldsScreen.h"
#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/CameraScreen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PainterImageEditor.h"
#include "platform/ui/Window.h"
#include "platform/ui/ScreenRegistry.h"
#include "site/Common.h"

#include <QApplication>
#include <QDialog>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

using namespace tour;

// Shows the attachment field from its empty row to its place in a real form. Two fields, one plain
// and one with add-on rules, are shown empty, filled, failing their rules and refusing a file. The
// plain one is then handed on for the shots of its cells, and after that screen is dismissed come
// the camera, the image editor and the damage report form. The signed-in site's address is swapped
// for the cloud site's only while the two fields are on screen.
void ScreenTour::attachmentFields(platform::ViewController *presenter)
{
    using platform::Json;
    // The add-on rules run on cloud sites only: the rows are shown as on a cloud site.
    Common common;
    // A copy taken before the address is overwritten, since it is needed again once the fields are
    // gone.
    const std::optional<QString> signedInSite = common.entityInfo->url;
    common.entityInfo->url = cloudUrl_;

    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    auto field = [](const char *id, const char *title, bool required, const QString &description,
                    const QList<Json> &rules) {
        AttachmentField::Settings settings;
        settings.fieldId = QString::fromLatin1(id);
        settings.title = QString::fromUtf8(title);
        settings.required = required;
        settings.descriptionHtml = description;
        settings.rules = rules;
        return std::make_shared<AttachmentField>(settings);
    };
    const Json required = Json::object().set("name", Json("required"));
    const Json size = Json::object().set("name", Json("maxAttachmentSize")).set("details", Json("500"));
    auto plain = field("attachment", "", false, QString(), {});
    // The field's own required flag is false, so the demand for a file comes from the "required"
    // rule alone. The size limit travels as the text "500", not as a number.
    auto ruled = field("customfield_10040", "Photos of the damage", false,
                       QStringLiteral("<p>From more than one side, please.</p>"), {required, size});
    const QList<FieldRecordList::Record> all{plain, ruled};
    screen->records().append(all);
    for (const auto &row : all)
        row->installSelection([](const Json &) {});
    settle(300);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("empty, and required with a description"));

    ruled->addDocument(QUrl::fromLocalFile(QStringLiteral("/home/demo/delivery-note.pdf")), QString(), false,
                       QStringLiteral("420"));
    plain->addDocument(QUrl::fromLocalFile(QStringLiteral("/home/demo/invoice-2026-03.pdf")), QString(), false,
                       QString());
    settle(300);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("items"));

    // Both rules fail: the size message stands under the field, the other is counted.
    while (!ruled->collectionViewContentArray.isEmpty())
        ruled->removeAttachment(0);
    // Set by hand instead of adding large files: 900 is above the rule's 500, and the list was
    // just emptied, so neither the size rule nor the required rule can pass.
    ruled->dynamicValidationSize = 900;
    ruled->checkIfDynamicFieldsValid();
    settle(300);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("failure: both rules"));

    ruled->showValidationListAlert();
    settle(300);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("list of all results"));
    answerTopAlert();

    ruled->addVideo(QUrl::fromLocalFile(QStringLiteral("/home/demo/unreadable.mov")), false);
    settle(300);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("refused: exceed size"));
    answerTopAlert();

    // Runs while the screen is still up, because it looks for the field's row in the window.
    attachmentCells(plain.get());

    screen->navigationController()->dismiss(false);
    settle();
    // Put back before the pickers and the form, and before the early return below, so no way out
    // of this method leaves the cloud address behind.
    common.entityInfo->url = signedInSite;
    attachmentPickers();

    CreateFields *form = presentDamageReport(presenter);
    if (!form)
        return;
    settle(400);
    shoot(QStringLiteral("Attachment field"), QStringLiteral("in the create form"));
    form->navigationController()->dismiss(false);
    settle();
}

// Opens the create form for request type 7 and waits for it to load. Returns null when the
// registry has no such screen or gives one of another type, so callers must check. The ids are set
// before presenting, as the form needs them to know what to load. The wait's result is not looked
// at: a slow form is returned while still loading.
CreateFields *ScreenTour::presentDamageReport(platform::ViewController *presenter)
{
    auto *form = qobject_cast<CreateFields *>(session_->app().screens().instantiate(QStringLiteral("createFields")));
    if (!form)
        return nullptr;
    form->portalId = QStringLiteral("1");
    form->serviceDeskId = QStringLiteral("1");
    form->requestTypeId = QStringLiteral("7");
    form->setTitle(QStringLiteral("Report damage with photos"));
    presenter->present(new platform::NavigationController(form), false);
    waitFor([form] { return !form->isLoading(); });
    return form;
}

namespace {

// A picture for the tour's photos, posters and camera: a sky over a field with a parcel.
QImage scene(const QSize &size)
{
    // The format has no alpha, and a new image's pixels are undefined until painted, so the sky is
    // laid over the whole area first.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x7d, 0xb8, 0xe8));
    sky.setColorAt(1, QColor(0xd8, 0xec, 0xf8));
    painter.fillRect(image.rect(), sky);
    // At 400 by 300 the field begins at y 200 and is 100 high. The parcel below starts at x 133, y
    // 150 and is 133 by 75, so it ends at y 225 and stands partly on the field.
    painter.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 3), QColor(0x5a, 0x8f, 0x3c));
    painter.setBrush(QColor(0xb0, 0x7a, 0x45));
    // The outline grows with the picture: 4 pixels at a width of 640, 2 at 400. Below 160 the
    // division gives 0, and the minimum of 1 takes over.
    painter.setPen(QPen(QColor(0x6b, 0x45, 0x20), qMax(1, size.width() / 160)));
    painter.drawRect(QRect(size.width() / 3, size.height() / 2, size.width() / 3, size.height() / 4));
    return image;
}

// Builds an item as if it had been picked on this device. What the content holds depends on the
// type: a picture for images and videos, a file's address for documents and recordings.
CreateAttachmentObject localItem(const char *type, const QVariant &content)
{
    CreateAttachmentObject item;
    item.objectType = QString::fromLatin1(type);
    item.objectAny = content;
    item.isRemote = false;
    item.fileName = QString();
    item.imageThumbnails = QString();
    return item;
}

} // namespace

// Writes the field's list directly instead of going through its add methods, so it must announce
// each change itself for the row to redraw. Whatever the field held before is dropped.
void ScreenTour::attachmentCells(AttachmentField *field)
{
    // One cell of each kind, newest first: a document, a recording, a picked video and a photo.
    while (!field->collectionViewContentArray.isEmpty())
        field->removeAttachment(0);
    // A video needs two things: its poster goes in as the content, and its file is set separately
    // on the next line.
    CreateAttachmentObject video = localItem("videoAsset", QVariant(scene(QSize(320, 200))));
    video.objectURL = QUrl::fromLocalFile(QStringLiteral("/home/demo/walk-round.mov"));
    CreateAttachmentObject recording = localItem("audio", QVariant(QUrl::fromLocalFile(QStringLiteral("/home/demo/visit.wav"))));
    field->collectionViewContentArray = {localItem("document", QVariant(QUrl::fromLocalFile(QStringLiteral("/home/demo/invoice-2026-03.pdf")))),
                                         recording, video, localItem("image", QVariant(scene(QSize(400, 300))))};
    emit field->presentationChanged();
    settle(300);
    shoot(QStringLiteral("Attachment cells"), QStringLiteral("photo, video, recording, document"));

    HttpErrorHandler failure;
    failure.statusCode = 400;
    failure.httpErrorMassage = QStringLiteral("Bad request");
    failure.json = QByteArray(R"({"errorMessage":"The file is larger than the site accepts."})");
    // The numbers are positions in the list set above: the document has uploaded, the recording
    // has failed with the 400, and the video is at 40 percent. The photo at position 3 is left
    // untouched for comparison.
    field->setUploadResult(0, QStringLiteral("temp-1"), std::nullopt);
    field->setUploadResult(1, std::nullopt, failure);
    field->setUploadProgress(2, 0.4);
    settle(300);
    shoot(QStringLiteral("Attachment cells"), QStringLiteral("uploaded, failed, in flight"));

    // The row is found by its object name, the field's id. Position 1 is the failed recording, so
    // the size is checked before its retry button is pressed.
    auto *row = window()->findChild<AttachmentFieldWidget *>(field->id());
    if (row && row->cells().size() > 1) {
        row->cells().at(1)->buttonRetry()->click();
        settle(300);
        shoot(QStringLiteral("Attachment cells"), QStringLiteral("the failure's reason"));
        answerTopAlert();
    }

    // A diagram of black lines on a transparent ground, as it goes up: on white.
    QImage diagram(240, 160, QImage::Format_ARGB32);
    diagram.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is copied into a list item.
        QPainter painter(&diagram);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 4));
        painter.drawRect(QRect(30, 30, 80, 50));
        painter.drawRect(QRect(140, 80, 70, 50));
        // Joins the two boxes: from the middle of the first one's right side (x 30 + 80, y 30 +
        // 25) to the middle of the second one's top (x 140 + 35, y 80).
        painter.drawLine(QPoint(110, 55), QPoint(175, 80));
    }
    field->collectionViewContentArray = {localItem("image", QVariant(diagram)), localItem("image", QVariant(scene(QSize(400, 300))))};
    emit field->presentationChanged();
    settle(300);
    shoot(QStringLiteral("Attachment cells"), QStringLiteral("a transparent diagram"));
}

// Opens the camera screen and the image editor directly, without a field behind them. Each is
// closed by rejecting it, so no picture is taken over.
void ScreenTour::attachmentPickers()
{
    // The camera screen with a picture where the camera's would be.
    const platform::CameraCapture::Texts cameraTexts{text("camera"), text("takePhoto"), text("recordVideo"),
                                                     text("stopRecording"), text("cancel")};
    auto *camera = new platform::CameraScreen(cameraTexts, window());
    camera->open();
    settle(200);
    camera->showFrame(scene(QSize(640, 480)));
    shoot(QStringLiteral("Camera"), QStringLiteral("a frame"));
    camera->reject();
    settle();

    const platform::ImageEditor::Texts editorTexts{text("rotateImage"), text("cropImage"), text("undoEdit"),
                                                   text("cancel"), text("done")};
    platform::PainterImageEditor editor;
    editor.edit(window(), scene(QSize(640, 480)), editorTexts, [](const std::optional<QImage> &) {});
    settle(200);
    shoot(QStringLiteral("Image editor"), QStringLiteral("a photo"));
    // The editor hands back no dialog to close, so the active modal window is used, and only if it
    // is a dialog. It is rejected before the local editor goes out of scope.
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        dialog->reject();
    settle();
}
