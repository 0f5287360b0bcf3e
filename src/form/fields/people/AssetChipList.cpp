#include "form/fields/people/AssetChipList.h"

#include "form/fields/people/UserPickerSearch.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/SRCopyableLabel.h"
#include "ui/ChipCollectionViewWithImage.h"
#include "ui/CustomImageView.h"
#include "ui/HeightAnimation.h"

#include <QFontMetricsF>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

bool sameChips(const AssetChipList::Records &a, const AssetChipList::Records &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const UserPickerDataHolder &x, const UserPickerDataHolder &y) {
                          return x.Id == y.Id && x.displayName == y.displayName && x.avatar == y.avatar;
                      });
}

} // namespace

AssetChipList::AssetChipList(const QFont &measuringFont, Removed removed, QWidget *parent)
    : QWidget(parent), font_(measuringFont), removed_(std::move(removed)), flow_(new platform::FlowLayout(this)),
      animation_(new HeightAnimation(this))
{
    setObjectName(QStringLiteral("collectionView"));
    flow_->setContentsMargins(0, 0, 0, 0);
    setFixedHeight(0);
    connect(animation_, &HeightAnimation::stepped, this, &AssetChipList::heightChanged);
}

AssetChipList::~AssetChipList()
{
    for (ChipCollectionViewWithImage *chip : std::as_const(chips_))
        chip->setDeleteButtonDelegate(nullptr);
}

QString AssetChipList::chipTitle(const UserPickerDataHolder &record)
{
    if (record.displayName && !record.displayName->isEmpty())
        return *record.displayName;
    return record.Id.value_or(QString());
}

QSize AssetChipList::chipSize(const UserPickerDataHolder &record, const QFont &font, int areaWidth)
{
    // The chip's own text is measured, whichever of the name and the id it is; rounded up,
    // as a text measured a fraction short would not fit its own chip.
    const int text = int(std::ceil(QFontMetricsF(font).horizontalAdvance(chipTitle(record))));
    return {std::min(text + chipPadding, std::max(1, areaWidth)), chipHeight};
}

void AssetChipList::setRecords(const Records &records)
{
    if (sameChips(records, shown_) && chips_.size() == records.size())
        return;
    shown_ = records;
    reloadChips();
}

void AssetChipList::reloadChips()
{
    // A chip may be the one whose button is being handled: it goes once that is done.
    for (ChipCollectionViewWithImage *chip : std::as_const(chips_)) {
        chip->setDeleteButtonDelegate(nullptr);
        flow_->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    for (const UserPickerDataHolder &record : std::as_const(shown_)) {
        auto *chip = new ChipCollectionViewWithImage(this);
        const QString title = chipTitle(record);
        chip->labelTitle()->setText(title);
        chip->labelTitle()->setAccessibleName(title);
        chip->labelTitle()->setWordWrap(false);
        // A chip cut to the list's width leaves its title the room that is left, where the
        // title ends in an ellipsis after a whole character and still reads and copies whole.
        chip->labelTitle()->setSizePolicy(QSizePolicy::Ignored, chip->labelTitle()->sizePolicy().verticalPolicy());
        // Named "Remove" by the chip; what it removes is told after the name.
        chip->buttonRemove()->setAccessibleDescription(title);
        // Without an address the placeholder shows and nothing is asked for.
        chip->imageView()->loadImage(record.avatar ? UserPickerSearch::avatarAddress(*record.avatar) : QString(),
                                     QStringLiteral("default_user"));
        chip->setDeleteButtonDelegate(this);
        flow_->addWidget(chip);
        chip->show();
        chips_.append(chip);
    }
    updateHeight();
}

void AssetChipList::updateHeight()
{
    const int w = std::max(1, width());
    for (int i = 0; i < chips_.size() && i < shown_.size(); ++i) {
        ChipCollectionViewWithImage *chip = chips_.at(i);
        const QSize size = chipSize(shown_.at(i), font_, w);
        chip->setFixedSize(size);
    }
    flow_->invalidate();
    height_ = chips_.isEmpty() ? 0 : flow_->heightForWidth(w);
    // The chips take their places at once; the list's edge follows them.
    flow_->setGeometry(QRect(0, 0, w, std::max(height_, height())));
    animation_->animateTo(height_);
}

void AssetChipList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Chips are cut to the list's width: a new width measures them anew.
    updateHeight();
}

void AssetChipList::deletePressed(QWidget *cell)
{
    const auto index = chips_.indexOf(static_cast<ChipCollectionViewWithImage *>(cell));
    if (index < 0)
        return;
    const int row = int(index);
    // The chip goes at once, so a second tap on it finds nothing to remove.
    ChipCollectionViewWithImage *chip = chips_.takeAt(row);
    chip->setDeleteButtonDelegate(nullptr);
    flow_->removeWidget(chip);
    chip->hide();
    chip->deleteLater();
    shown_.removeAt(row);
    updateHeight();
    if (removed_)
        removed_(row, shown_);
}
