#include "ui/ChipCollectionViewCell.h"

#include "platform/ui/ElidingLabel.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"
#include "ui/DeleteButtonProtocol.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kChipCollectionViewCellHeight = 30;
constexpr int kLeading = 12;
// Titles longer than this are elided rather than making a chip wider than a phone row.
constexpr int kMaxTitleWidth = 300;
} // namespace

ChipCollectionViewCell::ChipCollectionViewCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(cellIdentifier());
    setAttribute(Qt::WA_Hover);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(kLeading, 0, 4, 0);
    row_->setSpacing(constraintToCellFromLabel_);

    // A label, not an editor: tapping the title never opens the keyboard. A title longer than
    // the chip's room ends in "…" and shows whole in its tooltip and to a screen reader.
    labelTitle_ = new platform::ElidingLabel(this);
    labelTitle_->setObjectName(QStringLiteral("labelTitle"));
    labelTitle_->setAlignment(Qt::AlignCenter);
    labelTitle_->setTextFormat(Qt::PlainText);
    labelTitle_->setFont(platform::Fonts::systemFont(13));
    labelTitle_->setMaximumWidth(kMaxTitleWidth);
    labelTitle_->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette p = labelTitle_->palette();
    p.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("TitleTextColor")));
    labelTitle_->setPalette(p);
    row_->addWidget(labelTitle_, 1, Qt::AlignVCenter);

    buttonRemove_ = removeButton(this);
    row_->addWidget(buttonRemove_, 0, Qt::AlignVCenter);
    connect(buttonRemove_, &QToolButton::clicked, this, &ChipCollectionViewCell::buttonDeletePressed);
    setFixedHeight(kChipCollectionViewCellHeight);
}

QToolButton *ChipCollectionViewCell::removeButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("buttonRemove"));
    button->setAutoRaise(true);
    button->setFixedSize(22, 22);
    button->setIconSize(QSize(12, 12));
    button->setIcon(platform::IconGlyphs::icon(QStringLiteral("remove"), QSize(12, 12),
                                               platform::NamedColors::color(QStringLiteral("MoreActionTextColor"))));
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(Bundle::localizedString(QStringLiteral("delete")));
    return button;
}

void ChipCollectionViewCell::setConstraintToCellFromLabel(int space)
{
    constraintToCellFromLabel_ = space;
    row_->setSpacing(space);
    // Without the button the title keeps the same margin on both sides.
    row_->setContentsMargins(kLeading, 0, buttonRemove_->isHidden() ? kLeading : 4, 0);
    updateGeometry();
}

QSize ChipCollectionViewCell::sizeHint() const
{
    const QFontMetrics fm(labelTitle_->font());
    const int title = std::min(kMaxTitleWidth, fm.horizontalAdvance(labelTitle_->text()) + 2);
    const QMargins m = row_->contentsMargins();
    int w = m.left() + title + m.right();
    if (!buttonRemove_->isHidden())
        w += constraintToCellFromLabel_ + buttonRemove_->width();
    return {w, kChipCollectionViewCellHeight};
}

void ChipCollectionViewCell::setAccented(bool accented)
{
    accented_ = accented;
    const QColor glyph = accented ? QColor(Qt::white) : platform::NamedColors::color(QStringLiteral("MoreActionTextColor"));
    buttonRemove_->setIcon(platform::IconGlyphs::icon(QStringLiteral("remove"), QSize(12, 12), glyph));
    update();
}

QSize ChipCollectionViewCell::minimumSizeHint() const { return sizeHint(); }

void ChipCollectionViewCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    p.fillPath(pill, platform::NamedColors::color(accented_ ? QStringLiteral("MainColor")
                                                            : QStringLiteral("MoreActionBackColor")));
}

void ChipCollectionViewCell::buttonDeletePressed()
{
    if (deleteButtonDelegate_)
        deleteButtonDelegate_->deletePressed(this);
}
