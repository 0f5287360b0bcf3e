#pragma once

#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "site/Bundle.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

// What a multiple-choice list and its alert share: the list the pick list reported last and
// the alert's "select" action, which starts disabled, comes alive with the first report and
// hands the kept list over when pressed. Nothing reaches the field before that press, so
// "cancel" (or closing the alert any other way) leaves the field as it was.
//
// One box per opening: the action and the pick list's callback hold it, the alert owns the
// action, so it goes with the alert.
template <typename Record>
class PickerSelectionBox {
public:
    using List = QList<Record>;
    using Apply = std::function<void(const std::optional<List> &chosen)>;

    // Adds the disabled "select" action to alert, wired to hand the box's list to apply.
    static std::shared_ptr<PickerSelectionBox> install(platform::AlertController *alert, Apply apply)
    {
        std::shared_ptr<PickerSelectionBox> box(new PickerSelectionBox(std::move(apply)));
        auto *select = new platform::AlertAction(
            Bundle::localized(QStringLiteral("select")), platform::AlertAction::Style::Default,
            [box](platform::AlertAction *) { box->pickerSelectAction(); }, alert);
        select->setEnabled(false);
        box->select_ = select;
        alert->addAction(select);
        return box;
    }

    // The pick list's callback: keeps the list; a list (an empty one too) enables "select".
    void pickerSelectionChanged(const std::optional<List> &chosen)
    {
        held_ = chosen;
        if (select_)
            select_->setEnabled(chosen.has_value());
    }

    // The callback in the form a pick list takes it.
    static std::function<void(const std::optional<List> &)> changedHandler(const std::shared_ptr<PickerSelectionBox> &box)
    {
        return [box](const std::optional<List> &chosen) { box->pickerSelectionChanged(chosen); };
    }

    // What "select" does: the kept list goes to the field.
    void pickerSelectAction() const
    {
        if (apply_)
            apply_(held_);
    }

    const std::optional<List> &held() const { return held_; }
    platform::AlertAction *selectAction() const { return select_.data(); }

private:
    explicit PickerSelectionBox(Apply apply) : apply_(std::move(apply)) {}

    std::optional<List> held_;
    QPointer<platform::AlertAction> select_;
    Apply apply_;
};
