#pragma once

#include "form/engine/SelectionHandler.h"
#include "site/MultiSingleSelectDataHolder.h"

#include <optional>

// The choice of a field that takes one option: a single select (also the priority), radio
// buttons, or the organisation the request is shared with. The record reports one option
// record, or none.
class OptionSelectionHandler : public SelectionHandler {
public:
    enum class Row { SingleSelect, RadioButtons, Organisation };

    OptionSelectionHandler(Row row, const Capture &capture);

    void selected(const std::optional<MultiSingleSelectDataHolder> &option);
    void report(const platform::Json &value) override;

    QString extenderFieldKind() const;

private:
    bool isNoValue(const std::optional<MultiSingleSelectDataHolder> &option) const;
    void organisationSelected(const std::optional<MultiSingleSelectDataHolder> &option);

    Row row_;
};
