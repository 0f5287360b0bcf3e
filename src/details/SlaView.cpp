#include "details/SlaView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ViewLayer.h"

#include "ui_SlaView.h"

#include <QVBoxLayout>

SlaView::SlaView(QWidget *parent) : QWidget(parent), ui_(std::make_unique<Ui::SlaView>())
{
    setObjectName(QStringLiteral("slaView"));
    container_ = new QWidget(this);
    ui_->setupUi(container_);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(container_);
    ui_->slaName->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14));
    ui_->slaGoalDuration->setFont(platform::Fonts::systemFont(12));
    ui_->slaRemainingTime->setFont(platform::Fonts::named(QStringLiteral("Montserrat-SemiBold"), 14));
    // Room around the time for the band a breached cycle puts behind it.
    ui_->slaRemainingTime->setContentsMargins(6, 2, 6, 2);
    platform::ViewLayer::setCornerRadius(ui_->slaBackgroundView, 6);
    platform::ViewLayer::setMaskToBounds(ui_->slaBackgroundView, true);
}

SlaView::~SlaView() = default;

QWidget *SlaView::slaBackgroundView() const { return ui_->slaBackgroundView; }
QWidget *SlaView::containerView() const { return container_; }
QLabel *SlaView::slaRemainingTime() const { return ui_->slaRemainingTime; }
QLabel *SlaView::slaImage() const { return ui_->slaImage; }
QLabel *SlaView::slaName() const { return ui_->slaName; }
QLabel *SlaView::slaGoalDuration() const { return ui_->slaGoalDuration; }
