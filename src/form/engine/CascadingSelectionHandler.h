#pragma once

#include "form/engine/SelectionHandler.h"
#include "site/MultiSingleSelectDataHolder.h"

#include <optional>

// The choice of a cascading select: a parent option and a child option, each possibly none
// or the "none" entry of the list. The record reports [parent, child] (either may be null).
class CascadingSelectionHandler : public SelectionHandler {
public:
    explicit CascadingSelectionHandler(const Capture &capture);

    void selected(const std::optional<MultiSingleSelectDataHolder> &parent,
                  const std::optional<MultiSingleSelectDataHolder> &child);
    void report(const platform::Json &value) override;
};
