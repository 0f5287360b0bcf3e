#pragma once

#include "form/fields/datafeed/MultiSelectnFeedPopUp.h"

// The list an autocomplete data-feed field that takes several options is chosen on: the
// add-on is asked with the search text as the user types, 20 rows show at a time, labels
// show rendered, and an option ticked goes back in the chips' look. The reply's marks
// choose nothing here; the field has already taken them.
class AutoCompletenFeedMultiSelect : public MultiSelectnFeedPopUp {
    Q_OBJECT
public:
    // json: the field's JSON with its "nFeedData" and "firstTimeViewLunched".
    AutoCompletenFeedMultiSelect(const Options &tableArrayValues, const platform::Json &json,
                                 const Options &checkedValues, Selection selection, QObject *parent = nullptr);

protected:
    bool asksAsItSearches() const override { return true; }
    bool rendersLabels() const override { return true; }
    bool joinsMarkedOptions() const override { return false; }
};
