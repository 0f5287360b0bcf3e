#pragma once

#include "site/CreateAttachmentObject.h"
#include "site/HttpErrorHandler.h"
#include "site/UserInfo.h"

#include <QFrame>
#include <QPointer>

#include <memory>
#include <optional>

class DeleteButtonProtocol;
class QLabel;
class QUrl;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace platform {
class ActivityIndicator;
class AlertController;
class ViewController;
}

// One item of the attachment field's row, 120 × 80: its content (drawn by the kind's cell),
// a remove button for an item picked here, the upload's progress bar and the badge that
// tells how the upload ended. A tap on the cell, or Enter while it has the focus, opens the
// item; an item of the signed-in site is first fetched with the session, once, and then
// opened as a picked one is. Made from a copy of the item each time the row is built, and told by the row of
// every change to the item's upload, so it keeps nothing the record does not hold.
class AttachmentCell : public QFrame {
    Q_OBJECT
public:
    static constexpr int width = 120;
    static constexpr int height = 80;

    // The cell of item's kind: "image" a MediaCell, "video" and "videoAsset" a VideoCell,
    // "audio" an AudioCell, "document" a DocumentCell, anything else an empty MediaCell.
    static AttachmentCell *make(const CreateAttachmentObject &item, QWidget *parent = nullptr);

    CreateAttachmentObject collectionItem;
    // The screen the cell's alerts and previews are presented on.
    QPointer<platform::ViewController> currentVC;
    // The field told of the remove and edit buttons; set for items picked here only.
    DeleteButtonProtocol *deleteButtonDelegate = nullptr;
    // The failure of the last upload, shown by the red badge.
    std::optional<HttpErrorHandler> errorHandler;
    // The signed-in site: its items are fetched with the session; none reads the stored one.
    std::shared_ptr<UserInfo> entityInfo;

    // The name shown for an audio or document item: its own, else the file's; else none.
    static QString shownName(const CreateAttachmentObject &item);

    QPushButton *removeButton() const { return remove_; }
    // Shown while the item goes up, in the remove button's place: stops the upload.
    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *buttonRetry() const { return badge_; }
    QProgressBar *progressView() const { return progress_; }

    // An item that lives on the site: shown only, nothing to remove or edit.
    virtual void hideEditing();
    // While an upload run lasts the item's buttons that change the list take no press.
    virtual void setEditingEnabled(bool enabled);
    // The upload's state in item, in this order: in flight (badge hidden, bar at the
    // fraction), failed, uploaded; an item with both a failure and an id ends uploaded.
    void applyUploadState(const CreateAttachmentObject &item);
    // The two looks of a settled upload.
    void markUploaded();
    void markUploadFailed(const std::optional<HttpErrorHandler> &error);
    // The red badge's tap: the failure's reason.
    void handleRegister();
    // The alert handleRegister shows for error: that the upload failed, what went wrong in
    // the app's words for the failure, and that the site kept no copy and a retry sends it.
    static platform::AlertController *failureAlert(const HttpErrorHandler &error);

    // Opens the item: a picked one as its kind does; a site item's copy, fetched first when
    // there is none, the same way; an item on another host in the desktop's browser, without
    // the session. Nothing while a fetch of it runs.
    void open();
    // Fills what the cell shows of a site item (a photo's thumbnail, a video's frame), once
    // entityInfo is set; nothing for other kinds.
    virtual void loadContent() {}
    // The address of a site item; empty for a picked one.
    QUrl siteAddress() const;
    // Turns while a site item is being fetched.
    platform::ActivityIndicator *fetchIndicator() const { return fetching_; }

signals:
    // The Cancel of an item going up was pressed.
    void cancelUploadPressed();

protected:
    // A picked item opened as its kind opens it.
    virtual void openPicked() = 0;
    // The Cancel chip stands over the top of the cell while the item goes up.
    virtual void cancelShown(bool shown) { Q_UNUSED(shown); }
    // A file on this machine opened as the kind opens it.
    virtual void openFile(const QUrl &file) = 0;

    AttachmentCell(const CreateAttachmentObject &item, const QString &name, QWidget *parent);
    // The area under the buttons that the kind fills.
    QVBoxLayout *contentLayout() const { return content_; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVBoxLayout *content_;
    QPushButton *remove_;
    QPushButton *cancel_;
    QPushButton *badge_;
    QProgressBar *progress_;
    platform::ActivityIndicator *fetching_;
    bool failed_ = false;
};
