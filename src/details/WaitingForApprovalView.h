#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;

namespace Ui {
class WaitingForApprovalView;
}

// One approval of the request that still waits for its approvers: a title, the number of
// approvers, the approval's name as a badge, and below them one row per approver.
class WaitingForApprovalView : public QWidget {
    Q_OBJECT
public:
    // The badge behind the approval's name.
    static QString statusBadgeHex() { return QStringLiteral("#B0C1DB"); }

    WaitingForApprovalView(const QString &title, const QString &finalDecision, const QString &status,
                           QWidget *parent = nullptr);
    ~WaitingForApprovalView() override;

    QLabel *approvalTitle() const;
    QLabel *approvalFinalDecision() const;
    QLabel *approvalStatus() const;
    // Where the approver rows go.
    QWidget *stackView() const;
    QWidget *contentView() const;

    void addArrangedSubview(QWidget *row);
    QList<QWidget *> arrangedSubviews() const;

private:
    std::unique_ptr<Ui::WaitingForApprovalView> ui_;
    QWidget *content_ = nullptr;
};
