#include "details/DetailMultiItems.h"

#include "details/DetailBlockBorder.h"
#include "details/DetailFieldTitle.h"
#include "details/DetailScreenSharedWithRestApi.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "site/GlobalVariables.h"
#include "ui/ChipCollectionViewCell.h"
#include "ui/ChipCollectionViewWithImage.h"
#include "ui/CustomImageView.h"

#include "ui_DetailMultiItems.h"

#include <QEvent>
#include <QFontMetrics>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using platform::Json;

// The chip areas' spacing between chips and between rows.
constexpr int kChipSpacing = 10;

std::optional<QString> firstText(std::initializer_list<Json> candidates)
{
    for (const Json &candidate : candidates) {
        if (candidate.isString())
            return candidate.string();
    }
    return std::nullopt;
}

QFont detailMultiItemsMeasuringFont() { return platform::Fonts::systemFont(18); }

} // namespace

DetailMultiItems::DetailMultiItems(QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::DetailMultiItems>())
{
    setObjectName(QStringLiteral("detailMultiItems"));
    content_ = new QWidget(this);
    ui_->setupUi(content_);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content_);

    DetailFieldTitle::style(ui_->labelFieldTitle);

    flow_ = new platform::FlowLayout(ui_->collectionView, kChipSpacing, kChipSpacing);
    flow_->setContentsMargins(0, 0, 0, 0);
    ui_->collectionView->installEventFilter(this);
    ui_->collectionView->setFixedHeight(0);
    // Chips are as wide as the area at most: the area itself may still narrow with the screen.
    ui_->collectionView->setMinimumWidth(1);

    sharedWithRestApi = new DetailScreenSharedWithRestApi(this);
    activityIndicatorView = new platform::ActivityIndicator(this);
    DetailBlockBorder::add(this);
}

DetailMultiItems::~DetailMultiItems()
{
    // The spinner may stand on the screen's view while a removal runs.
    if (activityIndicatorView && activityIndicatorView->parent() != this)
        delete activityIndicatorView.data();
}

QWidget *DetailMultiItems::contentView() const { return content_; }
platform::SRCopyableLabel *DetailMultiItems::labelFieldTitle() const { return ui_->labelFieldTitle; }
QWidget *DetailMultiItems::collectionView() const { return ui_->collectionView; }

std::optional<QString> DetailMultiItems::userAvatarUrl(const Json &json)
{
    return firstText({json["avatarUrls"]["48x48"], json["_links"]["avatarUrls"]["48x48"], json["avatar"]["url48"],
                      json["avatarUrl"]});
}

void DetailMultiItems::addItem(const Json &json)
{
    DetailDataHolder item;
    if (json["value"].isString()) {
        item.id = json["key"].string();
        item.title = json["value"].string();
        item.image = firstText({json["avatarUrls"]["24x24"], json["avatar"]["url48"]});
    } else if (json["displayName"].isString()) {
        item.id = json["key"].string();
        item.accountId = json["accountId"].string();
        item.title = json["displayName"].string();
        item.image = userAvatarUrl(json);
    } else if (json["name"].isString()) {
        if (json["key"].isString())
            item.id = json["key"].string();
        else if (json["id"].isString())
            item.id = json["id"].string();
        else
            item.id = QString::number(json["id"].intValue(0));
        item.title = json["name"].string();
        item.image = firstText({json["avatarUrls"]["48x48"], json["avatar"]["url48"]});
    } else if (json["label"].isString()) {
        // Asset objects name themselves by their label.
        item.id = json["objectKey"].isString() ? json["objectKey"].string() : std::optional<QString>(json["id"].asText());
        item.title = json["label"].string();
        item.image = firstText({json["avatar"]["url48"]});
    } else if (json.isString()) {
        item.title = json.string();
    } else {
        return;
    }
    array.append(item);
}

bool DetailMultiItems::isOrganisationBlock() const
{
    return ui_->labelFieldTitle->text() == Bundle::localized(QStringLiteral("organization"));
}

bool DetailMultiItems::isImageChip(const DetailDataHolder &item) const
{
    return isOrganisationBlock() || item.image.has_value();
}

QSize DetailMultiItems::chipSize(const DetailDataHolder &item, int w) const
{
    const QString title = item.title.value_or(QString());
    const QFont font = detailMultiItemsMeasuringFont();
    const int textWidth = QFontMetrics(font).horizontalAdvance(title);
    if (isImageChip(item)) {
        if (!hideRemoveButton)
            return textWidth + 83 <= w ? QSize(textWidth + 83, 34) : QSize(w, 34);
        if (textWidth + 40 <= w)
            return {textWidth + 40, 34};
        const int h = int(GlobalVariables::textHeight(font, title, w - 50));
        return h < 34 ? QSize(w, 34) : QSize(w, h + 20);
    }
    if (textWidth + 30 <= w)
        return {textWidth + 30, 30};
    return {w, int(GlobalVariables::textHeight(font, title, w - 60)) + 20};
}

void DetailMultiItems::nameRemoveButton(QAbstractButton *button, const QString &title)
{
    // Every chip has one: each is named for the person or organisation it takes off.
    button->setAccessibleName(Bundle::localized(QStringLiteral("removeNamed")).arg(title));
    button->setAccessibleDescription(QString());
}

QWidget *DetailMultiItems::makeCell(const DetailDataHolder &item)
{
    if (isImageChip(item)) {
        auto *cell = new ChipCollectionViewWithImage(ui_->collectionView);
        cell->labelTitle()->setText(item.title.value_or(QString()));
        cell->labelTitle()->setWordWrap(true);
        if (!item.image) {
            cell->imageView()->setImage(
                platform::Images::pixmap(QStringLiteral("organization"),
                                         QSize(ChipCollectionViewWithImage::imageSize, ChipCollectionViewWithImage::imageSize))
                    .toImage());
        } else {
            const QString image = *item.image;
            cell->imageView()->loadImage(image + (image.contains(u'?') ? QStringLiteral("&format=png")
                                                                         : QStringLiteral("?format=png")),
                                         QStringLiteral("default_user"));
        }
        nameRemoveButton(cell->buttonRemove(), cell->labelTitle()->text());
        cell->buttonRemove()->setHidden(hideRemoveButton);
        if (hideRemoveButton)
            cell->setConstraintToCellFromLabel(0);
        else
            cell->setDeleteButtonDelegate(this);
        return cell;
    }
    auto *cell = new ChipCollectionViewCell(ui_->collectionView);
    cell->labelTitle()->setText(item.title.value_or(QString()));
    cell->labelTitle()->setWordWrap(true);
    cell->labelTitle()->setMaximumWidth(QWIDGETSIZE_MAX);
    nameRemoveButton(cell->buttonRemove(), cell->labelTitle()->text());
    cell->buttonRemove()->setHidden(hideRemoveButton);
    if (hideRemoveButton)
        cell->setConstraintToCellFromLabel(0);
    else
        cell->setDeleteButtonDelegate(this);
    return cell;
}

void DetailMultiItems::reload()
{
    for (QWidget *cell : std::as_const(cells_))
        delete cell;
    cells_.clear();
    for (const DetailDataHolder &item : std::as_const(array)) {
        QWidget *cell = makeCell(item);
        flow_->addWidget(cell);
        cell->show();
        cells_.append(cell);
    }
    updateCollectionHeight();
}

void DetailMultiItems::applySizes()
{
    const int w = ui_->collectionView->width();
    for (int i = 0; i < cells_.size() && i < array.size(); ++i)
        cells_.at(i)->setFixedSize(chipSize(array.at(i), std::max(1, w)));
}

void DetailMultiItems::updateCollectionHeight()
{
    applySizes();
    flow_->invalidate();
    const int w = ui_->collectionView->width();
    collectionHeight_ = cells_.isEmpty() ? 0 : flow_->heightForWidth(w);
    ui_->collectionView->setFixedHeight(collectionHeight_);
    flow_->setGeometry(QRect(0, 0, w, collectionHeight_));
    if (QLayout *l = layout())
        l->activate();
}

bool DetailMultiItems::eventFilter(QObject *watched, QEvent *event)
{
    // The chips are measured against the area's width: a new width measures them anew.
    if (watched == ui_->collectionView && event->type() == QEvent::Resize) {
        const int w = ui_->collectionView->width();
        applySizes();
        const int h = cells_.isEmpty() ? 0 : flow_->heightForWidth(w);
        if (h != collectionHeight_) {
            collectionHeight_ = h;
            ui_->collectionView->setFixedHeight(h);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DetailMultiItems::deletePressed(QWidget *cell)
{
    if (deletePressed_ || !cells_.contains(cell))
        return;
    confirmRemoval(cell);
}

void DetailMultiItems::confirmRemoval(QWidget *cell)
{
    if (!viewController)
        return;
    const QString message = Bundle::localized(isOrganisationBlock() ? QStringLiteral("deleteOrganization")
                                                                   : QStringLiteral("deleteParticipant"));
    auto *alert = new platform::AlertController(QString(), message, platform::AlertController::Style::Alert);
    QPointer<QWidget> chip(cell);
    QPointer<DetailMultiItems> self(this);
    alert->addAction(Bundle::localized(QStringLiteral("delete")), platform::AlertAction::Style::Default,
                     [self, chip](platform::AlertAction *) {
                         if (self && chip)
                             self->remove(chip);
                     });
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    viewController->present(alert, true);
}

void DetailMultiItems::remove(QWidget *cell)
{
    // A second confirmation that was open meanwhile waits for the first removal.
    if (deletePressed_)
        return;
    const int row = int(cells_.indexOf(cell));
    if (row < 0 || row >= array.size())
        return;
    if (activityIndicatorView) {
        if (viewController)
            activityIndicatorView->setParent(viewController->view());
        activityIndicatorView->show();
        activityIndicatorView->raise();
        activityIndicatorView->startAnimating();
    }
    deletePressed_ = true;
    platform::ViewController *presenter = viewController;
    if (presenter && presenter->window() && presenter->window()->rootViewController())
        presenter = presenter->window()->rootViewController();
    // The request screen is itself presented over the root: the failure goes on top of it,
    // where a screen that presents nothing yet can show it.
    while (presenter && presenter->presentedViewController())
        presenter = presenter->presentedViewController();
    QPointer<QWidget> chip(cell);
    sharedWithRestApi->removeSharedWith(presenter, issueKey, array.at(row), isOrganisationBlock(),
                                        [self = QPointer<DetailMultiItems>(this), chip](bool success) {
                                            if (self)
                                                self->finishRemoval(success, chip);
                                        });
}

void DetailMultiItems::finishRemoval(bool success, QWidget *cell)
{
    const int row = cell ? int(cells_.indexOf(cell)) : -1;
    if (success && row >= 0 && row < array.size()) {
        array.removeAt(row);
        cells_.removeAt(row);
        delete cell;
        updateCollectionHeight();
    }
    deletePressed_ = false;
    if (array.isEmpty())
        hide();
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
}
