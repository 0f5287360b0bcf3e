#pragma once

#include "site/DefaultDataHolder.h"
#include "ui/OptionListSheet.h"

#include <QList>

#include <functional>
#include <optional>

// A short list of choices, each a title with its icon, shown as the content of an action
// sheet: the add menu of attachments and the actions of a request. A tap on a row with a
// title chooses it; the pop-up closes nothing itself, its owner does.
class AttachmentPopUp : public OptionListSheet {
    Q_OBJECT
public:
    using Selection = std::function<void(const DefaultDataHolder &row)>;
    // Taller lists scroll inside the sheet, so "cancel" stays on the window.
    static constexpr int maximumShownHeight = 420;
    static constexpr int iconSize = 20;

    AttachmentPopUp(const QList<DefaultDataHolder> &tableValue, const std::optional<DefaultDataHolder> &selectedItem,
                    Selection selection, QObject *parent = nullptr);

    const QList<DefaultDataHolder> &tableValue() const { return tableValue_; }
    // The preselected row, then the last row chosen.
    const std::optional<DefaultDataHolder> &selectedItem() const { return selectedItem_; }

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    bool choosable(const platform::IndexPath &indexPath) const override;
    bool isChosen(const platform::IndexPath &indexPath) const override;
    void choose(const platform::IndexPath &indexPath) override;

private:
    QList<DefaultDataHolder> tableValue_;
    std::optional<DefaultDataHolder> selectedItem_;
    Selection selection_;
};
