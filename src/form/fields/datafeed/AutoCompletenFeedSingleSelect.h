#pragma once

#include "form/fields/datafeed/SingleSelectnFeedPopUp.h"

// The list an autocomplete data-feed field that takes one option is chosen on: the add-on
// is asked with the search text as the user types, 20 rows show at a time, and a tap on a
// row or its text chooses it (on the chosen row, clears the choice). The first option a
// reply marks is chosen only while nothing is. A row handed over with only its label's
// HTML is rendered once it shows, in the list's own style sheet.
class AutoCompletenFeedSingleSelect : public SingleSelectnFeedPopUp {
    Q_OBJECT
public:
    static const QString rowStyleSheet;

    // json: the field's JSON with its "nFeedData".
    AutoCompletenFeedSingleSelect(const Options &tableValue, const platform::Json &json,
                                  const std::optional<NFeedSelectDataHolder> &checkedValue, Selection selection,
                                  QObject *parent = nullptr);

protected:
    Request requestOptions() override { return NFeedChoicePopUp::requestOptions(); }
    bool asksAsItSearches() const override { return true; }
    void applyOptions(const NFeedOptionPage &page) override;
    void prepareCell(NFeedTextViewTableViewCell *cell, int row) override;

private:
    void renderLabel(int row, const QString &html, const QPointer<NFeedTextViewTableViewCell> &cell);
};
