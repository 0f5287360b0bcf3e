#include "details/ApprovalAction.h"

#include "details/DetailBlockBorder.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"

#include "ui_ApprovalAction.h"

#include <QVBoxLayout>

namespace {

void styleButton(QPushButton *button, const QColor &text, const QColor &background)
{
    button->setFont(platform::Fonts::named(QStringLiteral("Montserrat-SemiBold"), 15));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px;"
                                         " padding: 0 12px; }")
                              .arg(text.name(), background.name()));
}

} // namespace

ApprovalAction::ApprovalAction(QWidget *parent) : QWidget(parent), ui_(std::make_unique<Ui::ApprovalAction>())
{
    setObjectName(QStringLiteral("approvalAction"));
    content_ = new QWidget(this);
    ui_->setupUi(content_);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content_);

    ui_->buttonApprove->setText(Bundle::localized(QStringLiteral("approve")));
    ui_->buttonDecline->setText(Bundle::localized(QStringLiteral("decline")));
    styleButton(ui_->buttonApprove, platform::NamedColors::color(QStringLiteral("ApprovedTextColor")),
          platform::NamedColors::color(QStringLiteral("MoreActionBackColor")));
    styleButton(ui_->buttonDecline, platform::NamedColors::color(QStringLiteral("RejectedTextColor")),
          platform::NamedColors::color(QStringLiteral("MoreActionBackColor")));
    connect(ui_->buttonApprove, &QPushButton::clicked, this, [this] { pressed(approveDecision()); });
    connect(ui_->buttonDecline, &QPushButton::clicked, this, [this] { pressed(declineDecision()); });
    DetailBlockBorder::add(this);
}

ApprovalAction::~ApprovalAction() = default;

void ApprovalAction::pressed(const QString &decision)
{
    if (approvePressedValue)
        approvePressedValue(decision);
}

QWidget *ApprovalAction::contentView() const { return content_; }
QPushButton *ApprovalAction::buttonDecline() const { return ui_->buttonDecline; }
QPushButton *ApprovalAction::buttonApprove() const { return ui_->buttonApprove; }
