#pragma once

#include "form/engine/AttachmentFieldRecord.h"
#include "platform/core/Json.h"
#include "platform/ui/CameraCapture.h"
#include "platform/ui/ViewController.h"
#include "site/DefaultDataHolder.h"
#include "site/UserInfo.h"
#include "ui/DeleteButtonProtocol.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The attachment field of a form, a comment or a request's screen: its title and required
// mark, its description, the items newest first, and on cloud sites the form add-on's
// "required" and "maxAttachmentSize" rules with their results. The row's widget exists only
// while the row shows; everything it draws lives here, so a row scrolled away and back
// shows the same and the form reads, checks and sends the field without a widget.
//
// Sizes are kilobytes (1,000 bytes) as decimal text, the unit the size rule counts in.
class AttachmentField : public AttachmentFieldRecord, public DeleteButtonProtocol {
    Q_OBJECT
public:
    // The field's settings as the form hands them over. rules are the add-on's
    // "validations"; their results are built here, once, on cloud sites only.
    struct Settings {
        QString fieldId;
        platform::Json definition;
        QString title;
        std::optional<QString> descriptionHtml;
        bool required = false;
        QList<platform::Json> rules;
    };
    // entityInfo is the signed-in site; none reads the stored one.
    explicit AttachmentField(const Settings &settings, std::shared_ptr<UserInfo> entityInfo = {});
    ~AttachmentField() override;

    // The endings (lower case, with the dot) that sort a request's files into kinds.
    static const QStringList &excelExtensions();
    static const QStringList &wordExtensions();
    static const QStringList &powerPointExtensions();
    static const QStringList &videoExtensions();
    static const QStringList &imageExtensions();
    static const QStringList &audioExtensions();
    // "excel", "word", "powerPoint", "images", "audios", "videos" by the name's ending from
    // its last dot, tried in that order, then "pdf", else "other".
    static QString kindOfFile(const QString &fileName);

    // The field's description as HTML; empty when it has none.
    QString fieldDescription;
    // The screen the field's alerts and pickers are presented on; none presents them from
    // the window's root (the create form hands the field no screen of its own).
    QPointer<platform::ViewController> currentVC;
    // The rules as the form handed them over: {"validations": [...]}.
    platform::Json dynamicFieldsCloudContents;
    // The kilobytes of the items counted by the size rule.
    qint64 dynamicValidationSize = 0;
    // The item open in the image editor, by its token: items placed or refused meanwhile
    // move it, and the edit must land on it wherever it then stands. None while no edit runs.
    std::optional<quint64> editedItemToken;
    std::shared_ptr<UserInfo> entityInfo;

    // The title shown on the add button: the field's label or name, else "addAttachment".
    QString shownTitle() const;
    bool hasDescription() const { return !fieldDescription.isEmpty(); }
    // Whether the error area shows the results (after a change, or a check before sending).
    bool errorShown() const { return errorShown_; }

    // ---- Adding items ----
    // The add button: the host hears it through addAttachmentRequested, and the menu of the
    // four sources opens (camera, photos and videos, voice recording, document).
    void addAttachmentPressed();
    // The menu's rows in order, each routed by its key, never by its title.
    static QList<DefaultDataHolder> attachmentSources();
    // A row of the menu, once the menu has gone.
    void attachmentSourceSelected(const DefaultDataHolder &row);
    // The voice sheet: the recorder, or, without a microphone, why there is none.
    void showVoiceSheet();
    // The name prompt for a recording "Add" handed over; "ok" adds it as an audio item.
    void askRecordingName(const QUrl &url);
    // What the prompt starts with: the file's name without ".mp3" (or else ".wav").
    static QString recordingNameOf(const QUrl &url);
    // Where the field's menus and alerts show: currentVC, else the window's top screen.
    platform::ViewController *presenter() const;
    // One existing attachment of a request, by the kind kindOfFile gave its name; a link
    // that is no valid address is skipped. Shown as it is, nothing reported.
    void categorizeAttachments(const QString &kind, const QString &link, const QString &fileName, qint64 size,
                               const QString &thumbnail);
    void addImage(const QUrl &url, bool isRemote, const QString &thumbnail);
    void addDocument(const QUrl &url, const QString &fileName, bool isRemote, const std::optional<QString> &fileSize);
    // A request's video (remote: shown, nothing reported), or a recorded one under the size
    // rule: a refused video shows "Exceed size" and adds nothing. Answers whether an item was
    // added.
    bool addVideo(const QUrl &url, bool isRemote);
    // A recording confirmed under name: moved to the temporary folder as "<name>.wav" (the
    // name one file-name component there); a taken name or a failed move keeps the
    // recording's own file. A request's audio (remote) keeps its name and size.
    void addAudio(const QUrl &url, const QString &name, bool isRemote, const std::optional<QString> &fileSize);
    // Takes the item at index away (an index outside the list changes nothing); the size
    // total follows.
    void removeAttachment(int index);
    // The size total and the rules' results follow the items taken back.
    void takeBackItems(const QList<CreateAttachmentObject> &items) override;

    // ---- Pickers ----
    // A file dialog for one document of any kind, then addPickedDocument.
    void openDocumentPicker();
    // A dialog for several photos and videos, then addPickedAssets.
    void openPhotoLibrary();
    // The camera screen, then addCapturedMedia; nothing opens on a machine without a camera.
    void openCamera();
    // What the camera took: a photo is saved in the Pictures folder (refused or not) and,
    // under the size rule as taken, added upright; a video goes through addVideo.
    void addCapturedMedia(const platform::CameraCapture::Captured &captured);
    // Writes a camera photo into the Pictures folder under a new name; the file, or none.
    static std::optional<QString> saveToPictures(const QByteArray &jpeg);
    // A document the picker handed over; over the size rule it is refused with "Exceed size".
    void addPickedDocument(const QUrl &url);
    // Photos and videos chosen together: a placeholder each at once, in the order chosen and
    // before the older items; each is read on a worker and put in its own placeholder's place,
    // or removed when the size rule refuses it (one "Exceed size" for the selection) or its
    // content cannot be read (one message for the selection): nothing unsendable is queued.
    void addPickedAssets(const QStringList &paths);
    // Opens the image editor on the photo at index (nothing for another item); refused while
    // an upload of the field runs.
    void editImage(int index);
    // The editor's picture goes into the item being edited (editedItemToken), wherever it
    // stands now: a photo takes it and loses its temporary id, so it is sent again; any
    // other item becomes the edited photo. Nothing when that item has gone, while no item is
    // being edited or while an upload of the field runs; nothing is reported.
    void applyEditedImage(const QImage &image);

    // ---- Photos ----
    // A photo item holds its file (objectURL) and the small picture its cell shows
    // (objectAny); the whole picture is read only while it is edited, opened or encoded for
    // its upload. An edited picture is written into the app's temporary folder as the
    // item's own file.
    //
    // The photo at path, upright, at most bounds large (in proportion, never enlarged) and
    // small enough for one picture's memory limit: a phone's 48-megapixel photo is read at
    // the largest size that fits instead of being refused. Null when it is no picture.
    static QImage readPhoto(const QString &path, const QSize &bounds);
    // What a photo goes up as: near full size, a little under a phone's largest.
    static QSize uploadBounds() { return {6000, 6000}; }
    // What its cell keeps: twice the cell, for sharp screens.
    static QSize thumbnailBounds() { return {240, 160}; }
    // The whole picture of a photo item: read from its file at bounds, or the picture it
    // holds when it has no file. Null for another item, and for a photo whose file went or
    // cannot be read.
    static QImage photoOf(const CreateAttachmentObject &item, const QSize &bounds);
    static QImage thumbnailOf(const QImage &image);
    // The files the field made itself (recordings and edited photos, in the app's temporary
    // folder), which go when their item goes, or has gone up and the field closes.
    static bool ownsFile(const CreateAttachmentObject &item);
    // The file on this machine of a recording or a photo; empty for none.
    static QString fileOf(const CreateAttachmentObject &item);
    // Removes what earlier runs left of those files; for the app's start, before any field.
    static void sweepLeftFiles();
    // Whether the item is a placeholder still waiting for its pick.
    static bool isPending(const CreateAttachmentObject &item) { return item.pickToken.has_value(); }

    // What reading one pick gives: the photo's small picture (upright) or a video's poster,
    // and its size text when the size rule asked for it. A photo without a picture, or a video whose file
    // cannot be opened, cannot be sent.
    struct PickedMedia {
        QImage image;
        std::optional<QString> sizeText;
        bool unreadable = false;
    };
    // Reads a pick off the main thread; a test hands in its own, to choose when each arrives.
    using PickReader = std::function<QFuture<PickedMedia>(const QString &path, bool isVideo, bool measure)>;
    PickReader readPick;
    static QFuture<PickedMedia> readOnWorker(const QString &path, bool isVideo, bool measure);
    // The kilobytes of image as a JPEG at full quality.
    static QString jpegSizeText(const QImage &image);

    // ---- The cells ----
    // A cell's remove button: its item goes, the total follows and the change is reported;
    // refused while an upload of the field runs. A cell no longer in the row does nothing.
    void deletePressed(QWidget *cell) override;
    // A photo cell's edit button: the image editor on its item; refused while an upload of
    // the field runs.
    void editPressed(QWidget *cell) override;
    // Set while the field's items are being uploaded: nothing is removed or edited meanwhile.
    bool isUploading = false;
    // The upload's news of the item named token (see itemToken): in flight at fraction
    // (none: settled, with the item's tempId or errorMessage as the upload left them), or
    // its outcome (neither id nor failure: back to waiting, as a stopped upload leaves it).
    // An item no longer in the list takes nothing.
    void setItemUploadProgress(quint64 token, std::optional<double> fraction);
    void setItemUploadResult(quint64 token, const std::optional<QString> &tempId,
                             const std::optional<HttpErrorHandler> &error);
    // The same for the item at index, for whoever draws a state rather than uploads.
    void setUploadProgress(int index, std::optional<double> fraction);
    void setUploadResult(int index, const std::optional<QString> &tempId,
                         const std::optional<HttpErrorHandler> &error);
    // The Cancel of the cell whose item is going up: whoever runs the uploads hears
    // cancelRequested with the item's token.
    void cancelPressed(QWidget *cell);
    // What an upload run allows of the row, kept here so that a row rebuilt meanwhile shows
    // the same: the add buttons, and the retry button (shown after a failure, enabled once
    // the run has ended).
    struct UploadControls {
        bool addEnabled = true;
        bool retryShown = false;
        bool retryEnabled = false;
    };
    UploadControls uploadControls() const { return uploadControls_; }
    void setUploadControls(const UploadControls &controls);
    // The retry button: whoever runs the uploads hears retryRequested; nothing while it is
    // disabled.
    void retryPressed();

    // ---- The row's texts ----
    // The size shown for an audio or document item: a local file's by
    // CommonFiles::fileSizeText, a site item's bytes by readableSize; else none.
    static QString sizeText(const CreateAttachmentObject &item);
    // bytes in the largest unit of 1,024 it exceeds, two fraction digits in the current
    // locale ("2.00 KB", "1,024.00Byte"); the empty text for none.
    static QString readableSize(double bytes);

    // ---- The size rule ----
    // The limit text of the size rule; none when the field has no size rule.
    std::optional<QString> sizeLimit() const;
    // Whether an item of sizeText passes the size rule (always without one).
    bool admitsSize(const QString &sizeText) const;
    // A file's kilobytes as decimal text, to the nearest; "10000" when its size is unknown.
    static QString fileSizeInKB(const QString &path);
    static QString kilobyteText(qint64 bytes);
    // The "Exceed size" alert with its "Ok".
    void showExceedSizeAlert();
    // Says that a picked file could not be read and was not added.
    void showUnreadableAlert();

    // ---- The rules ----
    // Judges the results again on the items and shows them under the field.
    void updateCloudValidations();
    // The size total recounted from the items' sizes, and the results judged on it.
    void recalculateAttachmentsSize();
    void showValidationListAlert();
    void showDescription();

    // ---- The operations every row answers ----
    void requiredField(bool required) override;
    bool checkIfDynamicFieldsValid() override;
    void refreshDynamicValidation() override { updateCloudValidations(); }
    QWidget *makeWidget() override;

signals:
    // Something the row shows changed: title, mark, items or error area.
    void presentationChanged();
    // The user asked to add an item.
    void addAttachmentRequested();
    // Every pick of the selections made so far has been placed or refused.
    void picksSettled();
    // The upload state of the item at index changed; its cell follows.
    void uploadStateChanged(int index);
    void uploadControlsChanged();
    void retryRequested();
    void cancelRequested(quint64 itemToken);

protected:
    // Puts item at the front and reports the change (report false: shown, not reported).
    void insertFront(const CreateAttachmentObject &item, bool report);
    // Adds an accepted item's kilobytes to the total while a size rule counts them.
    void countSize(const std::optional<QString> &sizeText);
    // The list changed by the user: reported, the results judged again, the row redrawn.
    void itemsChanged();

private:
    bool isCloud() const;
    void evaluateCloudValidations();
    void judge();

    void placePick(quint64 token, bool isVideo, const QString &path, const PickedMedia &media);
    int indexOfPick(quint64 token) const;

    bool errorShown_ = false;
    UploadControls uploadControls_;
    quint64 lastPickToken_ = 0;
    int picksOpen_ = 0;
    int picksRefused_ = 0;
    int picksUnreadable_ = 0;
};
