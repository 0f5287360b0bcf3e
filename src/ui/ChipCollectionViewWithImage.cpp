#include "ui/ChipCollectionViewWithImage.h"

#include "ui/ChipCollectionViewCell.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/SRCopyableLabel.h"
#include "ui/CustomImageView.h"
#include "ui/DeleteButtonProtocol.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int kChipCollectionViewWithImageHeight = 34;
} // namespace

ChipCollectionViewWithImage::ChipCollectionViewWithImage(QWidget *parent) : QWidget(parent)
{
    setObjectName(cellIdentifier());
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(2, 2, 4, 2);
    row_->setSpacing(constraintToCellFromLabel_);

    imageView_ = new CustomImageView(this);
    imageView_->setObjectName(QStringLiteral("imageView"));
    imageView_->setFixedSize(imageSize, imageSize);
    // A person's or an organisation's picture, round at the round end of the chip.
    imageView_->setRound(true);
    row_->addWidget(imageView_, 0, Qt::AlignVCenter);

    labelTitle_ = new platform::SRCopyableLabel(this);
    labelTitle_->setObjectName(QStringLiteral("labelTitle"));
    labelTitle_->setAlignment(Qt::AlignCenter);
    labelTitle_->setTextFormat(Qt::PlainText);
    labelTitle_->setFont(platform::Fonts::systemFont(13));
    QPalette p = labelTitle_->palette();
    p.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("TitleTextColor")));
    labelTitle_->setPalette(p);
    row_->addWidget(labelTitle_, 1, Qt::AlignVCenter);

    buttonRemove_ = ChipCollectionViewCell::removeButton(this);
    row_->addWidget(buttonRemove_, 0, Qt::AlignVCenter);
    connect(buttonRemove_, &QToolButton::clicked, this, &ChipCollectionViewWithImage::buttonDeletePressed);
}

void ChipCollectionViewWithImage::setConstraintToCellFromLabel(int space)
{
    constraintToCellFromLabel_ = space;
    row_->setSpacing(space);
    row_->setContentsMargins(2, 2, buttonRemove_->isHidden() ? 12 : 4, 2);
    updateGeometry();
}

QSize ChipCollectionViewWithImage::sizeHint() const
{
    // Rounded up and a little over, as the plain chip measures: a title measured a fraction
    // short would not fit its own chip and end in "…".
    const int title = int(std::ceil(QFontMetricsF(labelTitle_->font()).horizontalAdvance(labelTitle_->text()))) + 2;
    int w = row_->contentsMargins().left() + imageSize + row_->spacing() + title + row_->contentsMargins().right();
    if (!buttonRemove_->isHidden())
        w += row_->spacing() + buttonRemove_->width();
    return {w, kChipCollectionViewWithImageHeight};
}

void ChipCollectionViewWithImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    const qreal radius = std::min(height(), kChipCollectionViewWithImageHeight) / 2.0;
    pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(pill, platform::NamedColors::color(QStringLiteral("MoreActionBackColor")));
}

void ChipCollectionViewWithImage::buttonDeletePressed()
{
    if (deleteButtonDelegate_)
        deleteButtonDelegate_->deletePressed(this);
}
