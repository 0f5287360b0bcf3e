#pragma once

#include "form/engine/SelectionHandler.h"
#include "site/MultiSingleSelectDataHolder.h"

#include <QList>

#include <optional>

// The choice of a field that takes several options: a multiple select (also the components
// field) or check boxes. The record reports a list of option records (none when nothing is
// chosen).
class OptionListSelectionHandler : public SelectionHandler {
public:
    enum class Row { MultipleSelect, CheckBoxes };

    OptionListSelectionHandler(Row row, const Capture &capture);

    void selected(const std::optional<QList<MultiSingleSelectDataHolder>> &options);
    void report(const platform::Json &value) override;

    // The kind literal the extender value list names the field with.
    QString extenderFieldKind() const;

private:
    Row row_;
};
