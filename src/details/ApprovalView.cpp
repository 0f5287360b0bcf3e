#include "details/ApprovalView.h"

#include "details/AttributedHtml.h"
#include "details/DetailBlockBorder.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "ui/CustomImageView.h"

#include "ui_ApprovalView.h"

#include <QVBoxLayout>

namespace {

void setLeading(QSpacerItem *spacer, int width)
{
    spacer->changeSize(width, spacer->sizeHint().height(), QSizePolicy::Fixed, QSizePolicy::Minimum);
}

} // namespace

ApprovalView::ApprovalView(const platform::AttributedString &title, const std::optional<QString> &date,
                           const std::optional<QString> &avatarUrl, const std::optional<QString> &imageName,
                           QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ApprovalView>())
{
    setObjectName(QStringLiteral("approvalView"));
    container_ = new QWidget(this);
    ui_->setupUi(container_);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(container_);

    ui_->labelTitle->setFont(platform::Fonts::systemFont(14));
    ui_->labelDate->setFont(platform::Fonts::systemFont(12));
    QPalette datePalette = ui_->labelDate->palette();
    datePalette.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("DescriptionTextColor")));
    ui_->labelDate->setPalette(datePalette);

    ui_->labelTitle->setText(AttributedHtml::toHtml(title));
    if (date)
        ui_->labelDate->setText(*date);
    else
        ui_->labelDate->hide();

    if (avatarUrl) {
        // A person's picture is drawn round wherever people are shown.
        ui_->imageView->setRound(true);
        ui_->imageView->loadImage(*avatarUrl);
    } else if (imageName) {
        ui_->imageView->setImage(platform::Images::pixmap(*imageName, ui_->imageView->size()).toImage());
    } else {
        ui_->imageView->hide();
        setLeading(ui_->contraintFromTitleToView, titleInsetWithoutPicture);
        setLeading(ui_->constraintFromStackViewToView, stackInsetWithoutPicture);
        ui_->rows->invalidate();
    }
    // The picture stands beside the title, never under it.
    setMinimumHeight(ui_->imageView->isHidden() ? 0 : ui_->imageView->geometry().bottom() + 10);
    DetailBlockBorder::add(this);
}

ApprovalView::~ApprovalView() = default;

QWidget *ApprovalView::containerView() const { return container_; }
QLabel *ApprovalView::labelTitle() const { return ui_->labelTitle; }
QLabel *ApprovalView::labelDate() const { return ui_->labelDate; }
CustomImageView *ApprovalView::imageView() const { return ui_->imageView; }
QWidget *ApprovalView::stackView() const { return ui_->stackView; }

void ApprovalView::addArrangedSubview(QWidget *line) { ui_->stackViewLayout->addWidget(line); }

int ApprovalView::contraintFromTitleToView() const { return ui_->contraintFromTitleToView->sizeHint().width(); }
int ApprovalView::constraintFromStackViewToView() const
{
    return ui_->constraintFromStackViewToView->sizeHint().width();
}
