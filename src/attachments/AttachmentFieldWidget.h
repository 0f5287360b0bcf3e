#pragma once

#include <QPointer>
#include <QWidget>

class AttachmentCell;
class AttachmentField;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class ValidationErrorArea;

// The row of an attachment field while it is on screen: the add button carrying the title
// (and the red " *" of a required field) beside the photo, camera and description buttons,
// a row of cells for the items newest first, the error area of the add-on's rules, and the hidden retry button of the
// uploads. It reads its record when made and whenever the record says something it shows
// changed; a widget whose record has gone does nothing.
class AttachmentFieldWidget : public QWidget {
    Q_OBJECT
public:
    explicit AttachmentFieldWidget(AttachmentField *record, QWidget *parent = nullptr);

    QPushButton *buttonAddAttachment() const { return add_; }
    QLabel *addAttachmentTitle() const { return title_; }
    QPushButton *infoIconButton() const { return description_; }
    QPushButton *buttonRetry() const { return retry_; }
    // The photo and video picker and the camera, beside the add button.
    QPushButton *photoLibraryButton() const { return photos_; }
    QPushButton *cameraButton() const { return camera_; }
    // The cells in the items' order, newest first.
    QList<AttachmentCell *> cells() const { return cells_; }
    // The position of cell among the items; -1 for one that is not shown here.
    int indexOf(const QWidget *cell) const;
    QWidget *actionContainer() const { return actionContainer_; }
    QScrollArea *collectionView() const { return collection_; }
    ValidationErrorArea *viewError() const { return errorArea_; }

private:
    void showRecord();
    void showItems();
    void showUploadState(int index);
    void showUploadControls();

    QPointer<AttachmentField> record_;
    QWidget *actionContainer_;
    QPushButton *add_;
    QLabel *title_;
    QPushButton *description_;
    QPushButton *retry_;
    QPushButton *photos_;
    QPushButton *camera_;
    QList<AttachmentCell *> cells_;
    QScrollArea *collection_;
    QWidget *items_;
    QHBoxLayout *itemsRow_;
    ValidationErrorArea *errorArea_;
};
