#pragma once

#include "form/engine/SelectionHandler.h"
#include "site/MultiSingleSelectDataHolder.h"

#include <optional>

// The choice of a cascading select: a parent option and a child option. The record reports
// [parent, child], the child null when only a parent is chosen, and null for no choice; its
// lists' "none" entries arrive as no parent or no child, so every option reported is sent.
class CascadingSelectionHandler : public SelectionHandler {
public:
    explicit CascadingSelectionHandler(const Capture &capture);

    void selected(const std::optional<MultiSingleSelectDataHolder> &parent,
                  const std::optional<MultiSingleSelectDataHolder> &child);
    void report(const platform::Json &value) override;
};
