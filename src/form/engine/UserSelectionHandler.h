#pragma once

#include "form/engine/SelectionHandler.h"
#include "site/UserPickerDataHolder.h"

#include <optional>

// The user (or asset object) of a picker that takes one, and the reporter: the customer on
// whose behalf the request is raised. The record reports one user record, or none.
class UserSelectionHandler : public SelectionHandler {
public:
    enum class Row { OneUser, Reporter };

    UserSelectionHandler(Row row, const Capture &capture);

    void selected(const std::optional<UserPickerDataHolder> &user);
    void report(const platform::Json &value) override;

private:
    void reporterSelected(const std::optional<UserPickerDataHolder> &user);

    Row row_;
};
