#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class CustomImageView;
class QLabel;

namespace platform {
class SRCopyableLabel;
}

namespace Ui {
class ApprovalUsers;
}

// One approver of a pending approval: avatar, name (copyable), e-mail address and the mark
// of the approver's decision.
class ApprovalUsers : public QWidget {
    Q_OBJECT
public:
    // The mark colours of an approved and a declined decision.
    static QColor approvedMarkColor();
    static QColor declinedMarkColor();

    ApprovalUsers(const std::optional<QString> &name, const std::optional<QString> &email,
                  const std::optional<QString> &decision, const std::optional<QString> &avatarUrl,
                  QWidget *parent = nullptr);
    ~ApprovalUsers() override;

    // The decision as the site writes it, compared exactly: "approved" and "declined" get
    // their mark, anything else (a pending approver, another spelling) none.
    void showDecision(const std::optional<QString> &decision);

    QWidget *containerView() const;
    CustomImageView *imageView() const;
    platform::SRCopyableLabel *labelUserName() const;
    QLabel *labelEmail() const;
    QLabel *accessory() const;

private:
    std::unique_ptr<Ui::ApprovalUsers> ui_;
    QWidget *container_ = nullptr;
};
