#include "attachments/AttachmentFieldWidget.h"

#include "attachments/AttachmentField.h"
#include "attachments/AttachmentCell.h"
#include "form/fields/ValidationErrorArea.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "site/Bundle.h"
#include "ui/PressAnimation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kAttachmentFieldWidgetInset = 5;

QPushButton *attachmentFieldWidgetGlyphButton(const QString &name, const QString &glyph, qreal size, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(platform::IconGlyphs::fontFor(glyph, size));
    button->setText(platform::IconGlyphs::text(glyph));
    platform::Style::setRole(button, platform::Style::Role::Link);
    return button;
}

} // namespace

AttachmentFieldWidget::AttachmentFieldWidget(AttachmentField *record, QWidget *parent)
    : QWidget(parent), record_(record), actionContainer_(new QWidget(this)), add_(new QPushButton(actionContainer_)),
      title_(new QLabel(add_)),
      description_(attachmentFieldWidgetGlyphButton(QStringLiteral("infoIconButton"), QStringLiteral("description"), 17, actionContainer_)),
      retry_(attachmentFieldWidgetGlyphButton(QStringLiteral("buttonRetry"), QStringLiteral("upload-failed"), 17, actionContainer_)),
      photos_(attachmentFieldWidgetGlyphButton(QStringLiteral("buttonPhotoLibrary"), QStringLiteral("picture"), 17, actionContainer_)),
      camera_(attachmentFieldWidgetGlyphButton(QStringLiteral("buttonCamera"), QStringLiteral("camera"), 17, actionContainer_)),
      collection_(new QScrollArea(this)), items_(new QWidget), itemsRow_(new QHBoxLayout(items_)),
      errorArea_(new ValidationErrorArea(this))
{
    setObjectName(record->id());
    actionContainer_->setObjectName(QStringLiteral("actionContainer"));

    add_->setObjectName(QStringLiteral("buttonAddAttachment"));
    add_->setFlat(true);
    add_->setCursor(Qt::PointingHandCursor);
    // The face is a layout of its own, which the button does not measure.
    add_->setFixedHeight(44);
    add_->setFocusPolicy(Qt::TabFocus);
    // The title is the button's face: no frame around it.
    platform::Style::setRole(add_, platform::Style::Role::Link);
    auto *glyph = new QLabel(add_);
    glyph->setPixmap(platform::IconGlyphs::pixmap(QStringLiteral("add"), QSize(22, 22),
                                                   platform::NamedColors::color(QStringLiteral("HeaderTextColor"))));
    glyph->setFixedSize(22, 22);
    // The button says what it does; its plus sign is for the eye.
    platform::Accessibility::setDecorative(glyph);
    title_->setObjectName(QStringLiteral("addAttachmentButtonTitle"));
    title_->setTextFormat(Qt::RichText);
    title_->setWordWrap(false);
    // Room for the required mark, which is taller than the title's own letters.
    title_->setMinimumHeight(32);
    title_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 16));
    for (QWidget *part : {static_cast<QWidget *>(glyph), static_cast<QWidget *>(title_)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *inside = new QHBoxLayout(add_);
    inside->setContentsMargins(0, 4, 4, 4);
    inside->setSpacing(8);
    inside->addWidget(glyph, 0, Qt::AlignVCenter);
    inside->addWidget(title_, 1, Qt::AlignVCenter);

    description_->setAccessibleName(Bundle::localized(QStringLiteral("description")));
    photos_->setAccessibleName(Bundle::localized(QStringLiteral("photoLibrary")));
    camera_->setAccessibleName(Bundle::localized(QStringLiteral("camera")));
    retry_->setAccessibleName(Bundle::localized(QStringLiteral("retryUpload")));
    retry_->hide();

    auto *actions = new QHBoxLayout(actionContainer_);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    actions->addWidget(add_, 1);
    actions->addWidget(photos_, 0, Qt::AlignVCenter);
    actions->addWidget(camera_, 0, Qt::AlignVCenter);
    actions->addWidget(description_, 0, Qt::AlignVCenter);
    actions->addWidget(retry_, 0, Qt::AlignVCenter);

    collection_->setObjectName(QStringLiteral("collectionView"));
    collection_->setAccessibleName(Bundle::localized(QStringLiteral("attachmentItems")));
    collection_->setFrameShape(QFrame::NoFrame);
    // The places inside take the focus, and the row scrolls to each one reached.
    collection_->setFocusPolicy(Qt::NoFocus);
    collection_->setWidgetResizable(true);
    collection_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collection_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    items_->setObjectName(QStringLiteral("attachmentItemsRow"));
    itemsRow_->setContentsMargins(kAttachmentFieldWidgetInset, 0, kAttachmentFieldWidgetInset, 0);
    itemsRow_->setSpacing(0);
    itemsRow_->addStretch(1);
    collection_->setWidget(items_);
    // The style draws its scroll bar taller than it says: room for the bar under whole cells.
    collection_->setFixedHeight(AttachmentCell::height + qMax(16, collection_->horizontalScrollBar()->sizeHint().height()));
    // The light line under the items, across the whole row.
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("collectionViewLine"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, platform::NamedColors::color(QStringLiteral("SeparatorColor")));
    line->setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(platform::Style::screenMargin / 2, 8, platform::Style::screenMargin / 2, 4);
    column->setSpacing(4);
    column->addWidget(actionContainer_);
    column->addWidget(collection_);
    column->addWidget(line);
    column->addWidget(errorArea_);

    connect(add_, &QPushButton::clicked, this, [this] {
        if (record_)
            record_->addAttachmentPressed();
    });
    connect(photos_, &QPushButton::clicked, this, [this] {
        if (record_)
            record_->openPhotoLibrary();
    });
    connect(camera_, &QPushButton::clicked, this, [this] {
        if (record_)
            record_->openCamera();
    });
    connect(description_, &QPushButton::clicked, this, [this] {
        if (record_)
            record_->showDescription();
    });
    connect(errorArea_, &ValidationErrorArea::showValidationListAlert, this, [this] {
        if (record_)
            record_->showValidationListAlert();
    });
    connect(record, &AttachmentField::presentationChanged, this, &AttachmentFieldWidget::showRecord);
    connect(record, &AttachmentField::uploadStateChanged, this, &AttachmentFieldWidget::showUploadState);
    connect(record, &AttachmentField::uploadControlsChanged, this, &AttachmentFieldWidget::showUploadControls);
    auto *press = new PressAnimation(retry_);
    connect(retry_, &QPushButton::clicked, this, [this, press] {
        press->play();
        if (record_)
            record_->retryPressed();
    });
    // The cells hold the field as their delegate, which must not outlive it.
    connect(record, &QObject::destroyed, this, [this] {
        for (AttachmentCell *cell : std::as_const(cells_))
            cell->deleteButtonDelegate = nullptr;
    });
    showRecord();
    showUploadControls();
}

void AttachmentFieldWidget::showUploadControls()
{
    if (!record_)
        return;
    const AttachmentField::UploadControls controls = record_->uploadControls();
    for (QPushButton *button : {add_, photos_, camera_})
        button->setEnabled(controls.addEnabled);
    retry_->setVisible(controls.retryShown);
    retry_->setEnabled(controls.retryEnabled);
    for (AttachmentCell *cell : std::as_const(cells_))
        cell->setEditingEnabled(controls.addEnabled);
}

void AttachmentFieldWidget::showRecord()
{
    if (!record_)
        return;
    const int before = sizeHint().height();
    const QString title = record_->shownTitle();
    const bool required = record_->isRequired();
    QString html = QStringLiteral("<span style=\"color:#0220A2;\">%1</span>").arg(title.toHtmlEscaped());
    if (required)
        html += QStringLiteral("<span style=\"color:#ff0000; font-size:20pt;\"> *</span>");
    title_->setText(html);
    add_->setAccessibleName(required ? title + QStringLiteral(" *") : title);
    description_->setVisible(record_->hasDescription());
    showItems();
    // An empty row of items would only leave a gap under the title.
    collection_->setVisible(!record_->collectionViewContentArray.isEmpty());
    errorArea_->display(record_->errorShown() ? record_->dynamicFieldCloudValidation : QList<platform::Json>());
    if (layout())
        layout()->activate();
    // The error area's 25 pixels change the row's height: the list measures it again.
    if (sizeHint().height() != before)
        emit record_->layoutChanged();
}

namespace {

bool sameContent(const std::optional<QVariant> &a, const std::optional<QVariant> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    // A picture is the same while it shares its pixels; comparing them would cost what
    // keeping the cell saves.
    if (a->canConvert<QImage>() && b->canConvert<QImage>())
        return a->value<QImage>().cacheKey() == b->value<QImage>().cacheKey();
    return *a == *b;
}

// Whether a cell made for shown still shows item: the same item, nothing it draws changed,
// and no upload look left that the item no longer has.
bool stillShows(const CreateAttachmentObject &shown, const CreateAttachmentObject &item)
{
    if (!shown.itemToken || shown.itemToken != item.itemToken)
        return false;
    if (shown.objectType != item.objectType || !sameContent(shown.objectAny, item.objectAny)
        || shown.objectURL != item.objectURL || shown.fileName != item.fileName || shown.fileSize != item.fileSize
        || shown.isRemote != item.isRemote || shown.imageThumbnails != item.imageThumbnails
        || shown.pickToken != item.pickToken)
        return false;
    const bool shownSettled = shown.errorMessage || shown.tempId;
    return !shownSettled || item.errorMessage || item.tempId;
}

} // namespace

void AttachmentFieldWidget::showItems()
{
    // Only the cells of items that changed are made again: a photo's cell costs a picture,
    // and a change to one item must not redraw the whole row.
    QList<AttachmentCell *> old = std::exchange(cells_, {});
    const QList<CreateAttachmentObject> &items = record_->collectionViewContentArray;
    for (int index = 0; index < items.size(); ++index) {
        const CreateAttachmentObject &item = items.at(index);
        AttachmentCell *cell = nullptr;
        for (qsizetype i = 0; i < old.size(); ++i) {
            if (stillShows(old.at(i)->collectionItem, item)) {
                cell = old.takeAt(i);
                break;
            }
        }
        const bool remote = item.isRemote.value_or(false);
        if (!cell) {
            cell = AttachmentCell::make(item, items_);
            cell->entityInfo = record_->entityInfo;
            if (remote) {
                cell->hideEditing();
                cell->loadContent();
            } else {
                cell->deleteButtonDelegate = record_.data();
                connect(cell, &AttachmentCell::cancelUploadPressed, this, [this, cell] {
                    if (record_)
                        record_->cancelPressed(cell);
                });
            }
        }
        cell->currentVC = record_->currentVC;
        if (!remote) {
            cell->setEditingEnabled(record_->uploadControls().addEnabled);
            cell->applyUploadState(item);
        }
        cells_.append(cell);
    }
    for (AttachmentCell *gone : std::as_const(old)) {
        itemsRow_->removeWidget(gone);
        // The cell whose remove button was pressed is still in its click.
        gone->hide();
        gone->deleteLater();
    }
    for (int index = 0; index < cells_.size(); ++index) {
        AttachmentCell *cell = cells_.at(index);
        if (itemsRow_->indexOf(cell) == index)
            continue;
        // The layout shows a new cell itself, once its looks are set: a badge styled
        // after it shows keeps the app's least button height.
        itemsRow_->removeWidget(cell);
        itemsRow_->insertWidget(index, cell);
    }
}

int AttachmentFieldWidget::indexOf(const QWidget *cell) const
{
    for (qsizetype i = 0; i < cells_.size(); ++i) {
        if (cells_.at(i) == cell)
            return int(i);
    }
    return -1;
}

void AttachmentFieldWidget::showUploadState(int index)
{
    if (!record_ || index < 0 || index >= cells_.size() || index >= record_->collectionViewContentArray.size())
        return;
    if (!record_->collectionViewContentArray.at(index).isRemote.value_or(false))
        cells_.at(index)->applyUploadState(record_->collectionViewContentArray.at(index));
}
