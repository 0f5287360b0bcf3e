#pragma once

#include "platform/ui/AttributedString.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace Ui {
class HistoryApprovalView;
}

// One line of an activity entry (a decision, a status change), its text trimmed of the
// blank space and line breaks around it.
class HistoryApprovalView : public QWidget {
    Q_OBJECT
public:
    explicit HistoryApprovalView(const std::optional<platform::AttributedString> &text, QWidget *parent = nullptr);
    ~HistoryApprovalView() override;

    QWidget *containerView() const;
    QLabel *labelHistoryApproval() const;

private:
    std::unique_ptr<Ui::HistoryApprovalView> ui_;
    QWidget *container_ = nullptr;
};
