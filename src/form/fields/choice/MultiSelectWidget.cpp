#include "form/fields/choice/MultiSelectWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "form/fields/choice/MultiSelect.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/Fonts.h"
#include "site/GlobalVariables.h"
#include "ui/ChipCollectionViewCell.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Chips are measured in this font whatever their label shows, so a row keeps its chips'
// sizes when the label's own font changes.
QFont measuringFont() { return platform::Fonts::systemFont(18); }

} // namespace

MultiSelectWidget::MultiSelectWidget(MultiSelect *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), collectionView_(new QWidget), flow_(new platform::FlowLayout(collectionView_))
{
    collectionView_->setObjectName(QStringLiteral("collectionView"));
    flow_->setContentsMargins(0, 0, 0, 0);
    collectionView_->installEventFilter(this);
    setValueWidget(collectionView_);
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

MultiSelectWidget::~MultiSelectWidget()
{
    for (ChipCollectionViewCell *chip : std::as_const(chips_))
        chip->setDeleteButtonDelegate(nullptr);
}

QSize MultiSelectWidget::chipSize(const QString &label, int areaWidth)
{
    const QFont font = measuringFont();
    // Rounded up: a label measured a fraction short would wrap at its own width.
    const int w = int(std::ceil(QFontMetricsF(font).horizontalAdvance(label)));
    if (w + chipPadding <= areaWidth) {
        const int h = int(GlobalVariables::textHeight(font, label, w));
        return {w + chipPadding, h < chipHeight ? chipHeight : h + chipTextMargin};
    }
    const int h = int(GlobalVariables::textHeight(font, label, std::max(1, areaWidth - wrappedLabelInset)));
    return {areaWidth, h < chipHeight ? wrappedChipHeight : h + chipTextMargin};
}

void MultiSelectWidget::showValue()
{
    QStringList labels;
    for (const MultiSingleSelectDataHolder &option : std::as_const(record()->multiSelectDataHolder))
        labels.append(option.label.value_or(QString()));
    if (labels != shownLabels_ || chips_.size() != labels.size())
        reloadChips(labels);
    // The accessory keeps its glyph: it opens the options whether or not chips show.
    const QString openList = ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList);
    if (record()->hasChoice())
        chrome()->showFilledStyle(openList);
    else
        chrome()->showEmptyStyle(openList);
    chrome()->setAccessoryShown(true);
}

void MultiSelectWidget::reloadChips(const QStringList &labels)
{
    // A chip may be the one whose button is being handled: it goes once that is done.
    for (ChipCollectionViewCell *chip : std::as_const(chips_)) {
        chip->setDeleteButtonDelegate(nullptr);
        flow_->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    shownLabels_ = labels;
    for (const QString &label : labels) {
        auto *chip = new ChipCollectionViewCell(collectionView_);
        chip->labelTitle()->setText(label);
        chip->labelTitle()->setWordWrap(true);
        chip->labelTitle()->setMaximumWidth(QWIDGETSIZE_MAX);
        // Named "Remove" by the chip; which option it removes is told after the name.
        chip->buttonRemove()->setAccessibleDescription(label);
        chip->setDeleteButtonDelegate(this);
        flow_->addWidget(chip);
        chip->show();
        chips_.append(chip);
    }
}

void MultiSelectWidget::updateCollectionHeight()
{
    const int w = std::max(1, collectionView_->width());
    for (int i = 0; i < chips_.size() && i < shownLabels_.size(); ++i)
        chips_.at(i)->setFixedSize(chipSize(shownLabels_.at(i), w));
    flow_->invalidate();
    collectionHeight_ = chips_.isEmpty() ? 0 : flow_->heightForWidth(w);
    collectionView_->setFixedHeight(collectionHeight_);
    flow_->setGeometry(QRect(0, 0, w, collectionHeight_));
}

bool MultiSelectWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Chips are measured against the area's width: a new width measures them anew.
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

void MultiSelectWidget::deletePressed(QWidget *cell)
{
    const auto index = chips_.indexOf(static_cast<ChipCollectionViewCell *>(cell));
    if (index < 0 || !record())
        return;
    record()->removeChip(int(index));
}
