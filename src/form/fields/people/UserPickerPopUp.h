#pragma once

#include "form/fields/people/PickerSearchSheet.h"

#include <functional>
#include <optional>

namespace platform {
class AlertController;
}

// The list in which the user ticks people or asset objects found on the site. Ticks are
// kept by id across searches (those handed in first, then new ones in the order tapped,
// never two with one id). The whole ticked list is reported after every tick and untick;
// whether it reaches the field is the alert's "select".
class UserPickerPopUp : public PickerSearchSheet {
    Q_OBJECT
public:
    using Selection = std::function<void(const std::optional<Records> &checked)>;

    UserPickerPopUp(const platform::Json &fieldData, const Records &checkedValues, Selection selection,
                    QObject *parent = nullptr);

    // Installs a list in alert with its "select" action, off until the first tick or
    // untick; "select" hands the ticked list to selection.
    static UserPickerPopUp *setUserPickerPopUp(platform::AlertController *alert, const platform::Json &fieldData,
                                               const Records &checkedValues, Selection selection);

    Selection selection;
    Records checkedValues;
    bool isChecked(const UserPickerDataHolder &row) const;

    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    bool isChosen(const platform::IndexPath &indexPath) const override;
    void choose(const platform::IndexPath &indexPath) override;
    void unchoose(const platform::IndexPath &indexPath) override;

private:
    void showMark(int row, bool checked);
};
