#pragma once

#include "form/fields/datafeed/MultiSelectnFeedPopUp.h"

// The table a TABLE data-feed field that takes several options is chosen on: each option
// a row of column-name / value pairs with its box, 20 rows a page asked of the site as the
// user reaches the end, a pull to ask again from the first page (the choice stays), no
// search. The options the reply marks join the choice only until the field has once taken
// a choice back ("firstTimeViewLunched"), once each.
class TableViewMultiSelect : public MultiSelectnFeedPopUp {
    Q_OBJECT
public:
    // rows, names and more: what the field already holds of the first page.
    TableViewMultiSelect(const Options &tableArrayValues, const QStringList &columnNames, bool hasNext,
                         const platform::Json &json, const Options &checkedValues, Selection selection,
                         QObject *parent = nullptr);

    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    bool pagesOnSite() const override { return true; }
    bool rendersLabels() const override { return false; }
    bool joinsMarkedOptions() const override { return data["firstTimeViewLunched"].boolean() == true; }
    void showChecked(const platform::IndexPath &indexPath, bool checked) override;
};
