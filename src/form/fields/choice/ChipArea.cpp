#include "form/fields/choice/ChipArea.h"

#include "platform/ui/AttributedHtml.h"
#include "platform/ui/AttributedTextLayout.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/Fonts.h"
#include "site/GlobalVariables.h"
#include "ui/ChipCollectionViewCell.h"
#include "ui/HeightAnimation.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Chips are measured in this font whatever their label shows, so a row keeps its chips'
// sizes when the label's own font changes.
QFont chipAreaMeasuringFont() { return platform::Fonts::systemFont(18); }

// Runs of a rich label without a font of their own are drawn in the chip's.
QFont richFallbackFont() { return platform::Fonts::systemFont(16); }

// A rich label laid out at a width with no limit of lines, its height rounded up.
int richHeight(const platform::AttributedString &label, qreal width)
{
    return int(std::ceil(platform::AttributedTextLayout(label, richFallbackFont(), width).height()));
}

int chipHeightFor(const ChipArea::Sizing &sizing, int h, bool wrapped)
{
    if (h < sizing.height)
        return wrapped ? sizing.wrappedHeight : sizing.height;
    return h + sizing.textMargin;
}

} // namespace

ChipArea::ChipArea(Sizing sizing, QWidget *parent)
    : QWidget(parent), sizing_(sizing), flow_(new platform::FlowLayout(this))
{
    setObjectName(QStringLiteral("collectionView"));
    flow_->setContentsMargins(0, 0, 0, 0);
    setFixedHeight(sizing.emptyHeight);
    animation_ = new HeightAnimation(this);
    connect(animation_, &HeightAnimation::stepped, this, [this] {
        if (!fitting_)
            emit heightChanged();
    });
}

ChipArea::~ChipArea()
{
    for (ChipCollectionViewCell *chip : std::as_const(chips_))
        chip->setDeleteButtonDelegate(nullptr);
}

QSize ChipArea::chipSize(const Sizing &sizing, const QString &label, int areaWidth)
{
    const QFont font = chipAreaMeasuringFont();
    // Rounded up: a label measured a fraction short would wrap at its own width.
    const int w = int(std::ceil(QFontMetricsF(font).horizontalAdvance(label)));
    if (w + sizing.padding <= areaWidth)
        return {w + sizing.padding, chipHeightFor(sizing, int(GlobalVariables::textHeight(font, label, w)), false)};
    const int h = int(GlobalVariables::textHeight(font, label, std::max(1, areaWidth - sizing.wrappedInset)));
    return {areaWidth, chipHeightFor(sizing, h, true)};
}

QSize ChipArea::chipSize(const Sizing &sizing, const platform::AttributedString &label, int areaWidth)
{
    // Its own width is the width of its widest line laid out with no limit.
    const int w = int(std::ceil(
        platform::AttributedTextLayout(label, richFallbackFont(), std::numeric_limits<int>::max() / 4).usedRect().width()));
    if (w + sizing.padding <= areaWidth)
        return {w + sizing.padding, chipHeightFor(sizing, richHeight(label, std::max(1, w)), false)};
    return {areaWidth, chipHeightFor(sizing, richHeight(label, std::max(1, areaWidth - sizing.wrappedInset)), true)};
}

QSize ChipArea::chipSize(const Sizing &sizing, const Label &label, int areaWidth)
{
    return label.rich ? chipSize(sizing, *label.rich, areaWidth) : chipSize(sizing, label.text, areaWidth);
}

void ChipArea::showLabels(const QStringList &labels)
{
    QList<Label> plain;
    plain.reserve(labels.size());
    for (const QString &text : labels)
        plain.append({text, std::nullopt});
    showLabels(plain);
}

void ChipArea::showLabels(const QList<Label> &labels)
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
    for (const Label &label : labels) {
        auto *chip = new ChipCollectionViewCell(this);
        if (label.rich) {
            chip->setAccented(true);
            chip->labelTitle()->setTextFormat(Qt::RichText);
            chip->labelTitle()->setText(platform::AttributedHtml::of(*label.rich));
            chip->labelTitle()->setAccessibleName(label.text);
        } else {
            chip->labelTitle()->setText(label.text);
        }
        chip->labelTitle()->setWordWrap(true);
        chip->labelTitle()->setMaximumWidth(QWIDGETSIZE_MAX);
        // Named "Remove" by the chip; which value it removes is told after the name.
        chip->buttonRemove()->setAccessibleDescription(label.text);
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
    height_ = chips_.isEmpty() ? sizing_.emptyHeight : flow_->heightForWidth(w);
    // The chips take their places at once; the area's edge follows them.
    flow_->setGeometry(QRect(0, 0, w, std::max(height_, height())));
    fitting_ = true;
    animation_->animateTo(height_);
    fitting_ = false;
}

void ChipArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A frame of the animation resizes the area too; only a new width measures anew.
    if (event->size().width() == event->oldSize().width())
        return;
    const int before = height();
    fit();
    if (height() != before)
        emit heightChanged();
}

void ChipArea::deletePressed(QWidget *cell)
{
    const auto index = chips_.indexOf(static_cast<ChipCollectionViewCell *>(cell));
    if (index >= 0)
        emit chipRemoved(int(index));
}
