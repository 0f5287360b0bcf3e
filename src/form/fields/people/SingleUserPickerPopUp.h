#pragma once

#include "form/fields/people/PickerSearchSheet.h"

#include <functional>
#include <optional>

// The list from which one person or asset object found on the site is chosen: a tap on a
// row with an id hands its record to the opener at once, the current choice's row too. The
// current choice's row shows selected; a users answer that holds it refreshes its name and
// avatar.
class SingleUserPickerPopUp : public PickerSearchSheet {
    Q_OBJECT
public:
    using Selection = std::function<void(const UserPickerDataHolder &chosen)>;

    SingleUserPickerPopUp(const platform::Json &fieldData, const std::optional<UserPickerDataHolder> &checkedValues,
                          Selection selection, QObject *parent = nullptr);

    Selection selection;
    // The current choice.
    std::optional<UserPickerDataHolder> checkedValues;

    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    bool isChosen(const platform::IndexPath &indexPath) const override;
    void choose(const platform::IndexPath &indexPath) override;
    void rowsArrived() override;
};
