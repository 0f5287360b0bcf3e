#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;

namespace Ui {
class ApprovalAction;
}

// The approve / decline bar of an approval the signed-in customer may answer. Each button
// reports its own decision ("approve" or "decline") through approvePressedValue, so the
// answer never depends on how a button's title reads in the chosen language.
class ApprovalAction : public QWidget {
    Q_OBJECT
public:
    static QString approveDecision() { return QStringLiteral("approve"); }
    static QString declineDecision() { return QStringLiteral("decline"); }

    explicit ApprovalAction(QWidget *parent = nullptr);
    ~ApprovalAction() override;

    QWidget *contentView() const;
    QPushButton *buttonDecline() const;
    QPushButton *buttonApprove() const;

    QString issueId;
    QString approvalId;
    // Called with the decision of the tapped button; none until the screen sets it.
    std::function<void(const QString &decision)> approvePressedValue;

private:
    void pressed(const QString &decision);

    std::unique_ptr<Ui::ApprovalAction> ui_;
    QWidget *content_ = nullptr;
};
