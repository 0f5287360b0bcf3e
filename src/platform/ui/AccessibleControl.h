#pragma once

#include <QAccessibleWidget>

namespace platform {

// The accessible face of a control whose role is set with Accessibility::setRole: the
// role, a name (its accessible name, else the text it shows), its checked or selected
// state and, for roles that act, the press action.
class AccessibleControl : public QAccessibleWidget {
public:
    AccessibleControl(QWidget *widget, QAccessible::Role role);

    // The role set now (it may change while the interface lives, e.g. a link made inactive).
    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    bool acts() const;
};

} // namespace platform
