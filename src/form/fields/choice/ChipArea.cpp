#include "form/fields/choice/ChipArea.h"

#include "platform/ui/FlowLayout.h"
#include "platform/ui/Fonts.h"
#include "site/GlobalVariables.h"
#include "ui/ChipCollectionViewCell.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Chips are measured in this font whatever their label shows, so a row keeps its chips'
// sizes when the label's own font changes.
QFont measuringFont() { return platform::Fonts::systemFont(18); }

} // namespace

ChipArea::ChipArea(Sizing sizing, QWidget *parent)
    : QWidget(parent), sizing_(sizing), flow_(new platform::FlowLayout(this))
{
    setObjectName(QStringLiteral("collectionView"));
    flow_->setContentsMargins(0, 0, 0, 0);
}

ChipArea::~ChipArea()
{
    for (ChipCollectionViewCell *chip : std::as_const(chips_))
        chip->setDeleteButtonDelegate(nullptr);
}

QSize ChipArea::chipSize(const Sizing &sizing, const QString &label, int areaWidth)
{
    const QFont font = measuringFont();
    // Rounded up: a label measured a fraction short would wrap at its own width.
    const int w = int(std::ceil(QFontMetricsF(font).horizontalAdvance(label)));
    if (w + sizing.padding <= areaWidth) {
        const int h = int(GlobalVariables::textHeight(font, label, w));
        return {w + sizing.padding, h < sizing.height ? sizing.height : h + sizing.textMargin};
    }
    const int h = int(GlobalVariables::textHeight(font, label, std::max(1, areaWidth - sizing.wrappedInset)));
    return {areaWidth, h < sizing.height ? sizing.wrappedHeight : h + sizing.textMargin};
}

void ChipArea::showLabels(const QStringList &labels)
{
    if (labels == shownLabels_ && chips_.size() == labels.size())
        return;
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
        auto *chip = new ChipCollectionViewCell(this);
        chip->labelTitle()->setText(label);
        chip->labelTitle()->setWordWrap(true);
        chip->labelTitle()->setMaximumWidth(QWIDGETSIZE_MAX);
        // Named "Remove" by the chip; which value it removes is told after the name.
        chip->buttonRemove()->setAccessibleDescription(label);
        chip->setDeleteButtonDelegate(this);
        flow_->addWidget(chip);
        chip->show();
        chips_.append(chip);
    }
}

void ChipArea::fit()
{
    const int w = std::max(1, width());
    for (int i = 0; i < chips_.size() && i < shownLabels_.size(); ++i)
        chips_.at(i)->setFixedSize(chipSize(sizing_, shownLabels_.at(i), w));
    flow_->invalidate();
    height_ = chips_.isEmpty() ? 0 : flow_->heightForWidth(w);
    setFixedHeight(height_);
    flow_->setGeometry(QRect(0, 0, w, height_));
}

void ChipArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int before = height_;
    fit();
    if (height_ != before)
        emit heightChanged();
}

void ChipArea::deletePressed(QWidget *cell)
{
    const auto index = chips_.indexOf(static_cast<ChipCollectionViewCell *>(cell));
    if (index >= 0)
        emit chipRemoved(int(index));
}
