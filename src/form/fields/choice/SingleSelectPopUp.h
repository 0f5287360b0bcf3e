#pragma once

#include "form/fields/choice/FieldOptionSheet.h"

#include <functional>
#include <optional>

// The searchable list a single-choice field takes its option from: the field's options
// under a search field, the current choice marked. A tap on an option that has a value
// reports it at once; closing the list is the field's.
class SingleSelectPopUp : public FieldOptionSheet {
    Q_OBJECT
public:
    using Selection = std::function<void(const MultiSingleSelectDataHolder &option)>;

    // json: the field's identifiers ("fieldId", "projectId", "portalId", "requestTypeId").
    SingleSelectPopUp(const Options &tableValue, const platform::Json &json,
                      const std::optional<MultiSingleSelectDataHolder> &selectedItem, Selection selection,
                      QObject *parent = nullptr);

    std::optional<MultiSingleSelectDataHolder> selectedItem;
    Selection selection;

    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    bool isChosen(const platform::IndexPath &indexPath) const override;
    void choose(const platform::IndexPath &indexPath) override;
};
