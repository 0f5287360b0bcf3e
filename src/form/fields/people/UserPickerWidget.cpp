#include "form/fields/people/UserPickerWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "form/fields/people/UserPickerSearch.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/SRCopyableLabel.h"
#include "ui/ChipCollectionViewWithImage.h"
#include "ui/CustomImageView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

bool sameRecords(const UserPicker::Records &a, const UserPicker::Records &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const UserPickerDataHolder &x, const UserPickerDataHolder &y) {
                          return x.Id == y.Id && x.displayName == y.displayName && x.avatar == y.avatar;
                      });
}

} // namespace

UserPickerWidget::UserPickerWidget(UserPicker *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), collectionView_(new QWidget),
      flow_(new platform::FlowLayout(collectionView_))
{
    collectionView_->setObjectName(QStringLiteral("collectionView"));
    flow_->setContentsMargins(0, 0, 0, 0);
    collectionView_->installEventFilter(this);
    setValueWidget(collectionView_);
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

UserPickerWidget::~UserPickerWidget()
{
    for (ChipCollectionViewWithImage *chip : std::as_const(chips_))
        chip->setDeleteButtonDelegate(nullptr);
}

QSize UserPickerWidget::chipSize(const UserPickerDataHolder &record, int areaWidth)
{
    // Rounded up: a text measured a fraction short would not fit its own chip.
    const int text = record.Id ? int(std::ceil(QFontMetricsF(platform::Fonts::systemFont(18))
                                                   .horizontalAdvance(UserPicker::chipTitle(record))))
                               : 0;
    return {std::min(text + chipPadding, std::max(1, areaWidth)), chipHeight};
}

void UserPickerWidget::showValue()
{
    const UserPicker::Records &records = record()->userPickerArrayDataHolder;
    if (!sameRecords(records, shown_) || chips_.size() != records.size())
        reloadChips(records);
    // The accessory keeps its glyph: it opens the search whether or not chips show.
    const QString openList = ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList);
    if (record()->hasChoice())
        chrome()->showFilledStyle(openList);
    else
        chrome()->showEmptyStyle(openList);
    chrome()->setAccessoryShown(true);
}

void UserPickerWidget::reloadChips(const UserPicker::Records &records)
{
    // A chip may be the one whose button is being handled: it goes once that is done.
    for (ChipCollectionViewWithImage *chip : std::as_const(chips_)) {
        chip->setDeleteButtonDelegate(nullptr);
        flow_->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    shown_ = records;
    for (const UserPickerDataHolder &user : records) {
        auto *chip = new ChipCollectionViewWithImage(collectionView_);
        const QString title = UserPicker::chipTitle(user);
        chip->labelTitle()->setText(title);
        chip->labelTitle()->setWordWrap(false);
        // Named "Remove" by the chip; whom it removes is told after the name.
        chip->buttonRemove()->setAccessibleDescription(title);
        if (user.avatar)
            chip->imageView()->loadImage(UserPickerSearch::avatarAddress(*user.avatar), QStringLiteral("default_user"));
        else
            chip->imageView()->loadImage(QString(), QStringLiteral("default_user"));
        chip->setDeleteButtonDelegate(this);
        flow_->addWidget(chip);
        chip->show();
        chips_.append(chip);
    }
}

void UserPickerWidget::updateCollectionHeight()
{
    const int w = std::max(1, collectionView_->width());
    for (int i = 0; i < chips_.size() && i < shown_.size(); ++i)
        chips_.at(i)->setFixedSize(chipSize(shown_.at(i), w));
    flow_->invalidate();
    collectionHeight_ = chips_.isEmpty() ? 0 : flow_->heightForWidth(w);
    collectionView_->setFixedHeight(collectionHeight_);
    flow_->setGeometry(QRect(0, 0, w, collectionHeight_));
}

bool UserPickerWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Chips are cut to the area's width: a new width measures them anew.
    if (watched == collectionView_ && event->type() == QEvent::Resize && record()) {
        const int before = collectionHeight_;
        updateCollectionHeight();
        if (collectionHeight_ != before) {
            if (layout())
                layout()->activate();
            emit record()->layoutChanged();
        }
    }
    return FieldWidgetOf::eventFilter(watched, event);
}

void UserPickerWidget::deletePressed(QWidget *cell)
{
    const auto index = chips_.indexOf(static_cast<ChipCollectionViewWithImage *>(cell));
    if (index < 0 || !record())
        return;
    record()->deleteChip(int(index));
}
