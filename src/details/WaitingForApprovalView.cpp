#include "details/WaitingForApprovalView.h"

#include "details/AttributedHtml.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"

#include "ui_WaitingForApprovalView.h"

#include <QVBoxLayout>

namespace {

void waitingForApprovalViewColour(QLabel *label, const QString &name)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, platform::NamedColors::color(name));
    label->setPalette(p);
}

} // namespace

WaitingForApprovalView::WaitingForApprovalView(const QString &title, const QString &finalDecision,
                                               const QString &status, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::WaitingForApprovalView>())
{
    setObjectName(QStringLiteral("waitingForApprovalView"));
    content_ = new QWidget(this);
    ui_->setupUi(content_);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content_);

    ui_->approvalTitle->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 16));
    waitingForApprovalViewColour(ui_->approvalTitle, QStringLiteral("TitleTextColor"));
    ui_->approvalFinalDecision->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 13));
    waitingForApprovalViewColour(ui_->approvalFinalDecision, QStringLiteral("DescriptionTextColor"));
    ui_->approvalTitle->setText(title);
    ui_->approvalFinalDecision->setText(finalDecision);

    QTextCharFormat badge;
    badge.setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 16));
    badge.setBackground(platform::Color::fromHexString(statusBadgeHex(), 1.0));
    badge.setForeground(platform::NamedColors::color(QStringLiteral("TitleTextColor")));
    ui_->approvalStatus->setText(AttributedHtml::toHtml(platform::AttributedString(status.toUpper(), badge)));
    ui_->approvalStatus->setAccessibleName(status.toUpper());
}

WaitingForApprovalView::~WaitingForApprovalView() = default;

QLabel *WaitingForApprovalView::approvalTitle() const { return ui_->approvalTitle; }
QLabel *WaitingForApprovalView::approvalFinalDecision() const { return ui_->approvalFinalDecision; }
QLabel *WaitingForApprovalView::approvalStatus() const { return ui_->approvalStatus; }
QWidget *WaitingForApprovalView::stackView() const { return ui_->stackView; }
QWidget *WaitingForApprovalView::contentView() const { return content_; }

void WaitingForApprovalView::addArrangedSubview(QWidget *row) { ui_->stackViewLayout->addWidget(row); }

QList<QWidget *> WaitingForApprovalView::arrangedSubviews() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < ui_->stackViewLayout->count(); ++i)
        if (QWidget *row = ui_->stackViewLayout->itemAt(i)->widget())
            rows << row;
    return rows;
}
