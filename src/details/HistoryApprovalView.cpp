/*
 * Shows one piece of rich text, trimmed and turned into HTML, in a form-built label that fills the
 * widget inside a detail border.
 */
#include "details/HistoryApprovalView.h"

#include "details/AttributedHtml.h"
#include "details/DetailBlockBorder.h"
#include "platform/ui/Fonts.h"

#include "ui_HistoryApprovalView.h"

#include <QVBoxLayout>

HistoryApprovalView::HistoryApprovalView(const std::optional<platform::AttributedString> &text, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::HistoryApprovalView>())
{
    setObjectName(QStringLiteral("historyApprovalView"));
    container_ = new QWidget(this);
    ui_->setupUi(container_);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(container_);
    ui_->labelHistoryApproval->setFont(platform::Fonts::systemFont(14));
    // Without text the label keeps whatever the form gave it.
    if (text)
        ui_->labelHistoryApproval->setText(AttributedHtml::toHtml(AttributedHtml::trimmedWhitespace(*text)));
    DetailBlockBorder::add(this);
}

// Defined here, where the form's class is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
HistoryApprovalView::~HistoryApprovalView() = default;

QWidget *HistoryApprovalView::containerView() const { return container_; }
QLabel *HistoryApprovalView::labelHistoryApproval() const { return ui_->labelHistoryApproval; }
