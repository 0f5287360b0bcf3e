#pragma once

#include "form/fields/datafeed/SingleSelectnFeedPopUp.h"

// The table a TABLE data-feed field that takes one option is chosen on: each option a row
// of column-name / value pairs with its mark, 20 rows a page asked of the site as the user
// reaches the end, a pull to ask again from the first page (the choice stays), no search,
// never the add-on's cloud service. A tap on a row chooses it, on the chosen row clears
// the choice. The first option a reply marks becomes the choice only while there is none,
// so a value handed over by the field stays.
class TableViewnFeedSingleSelect : public SingleSelectnFeedPopUp {
    Q_OBJECT
public:
    // rows, names and more: what the field already holds of the first page.
    TableViewnFeedSingleSelect(const Options &tableArrayValues, const QStringList &columnNames, bool hasNext,
                               const platform::Json &json, const std::optional<NFeedSelectDataHolder> &checkedValue,
                               Selection selection, QObject *parent = nullptr);

    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    Request requestOptions() override { return NFeedChoicePopUp::requestOptions(); }
    bool pagesOnSite() const override { return true; }
    void applyOptions(const NFeedOptionPage &page) override;
    void appendOptions(const NFeedOptionPage &page) override;
    void showChecked(const platform::IndexPath &indexPath, bool checked) override;
};
