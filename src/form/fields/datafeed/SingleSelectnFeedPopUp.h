#pragma once

#include "form/fields/datafeed/NFeedChoicePopUp.h"

#include <functional>
#include <optional>

// The choice screen of a data-feed field that takes one option. A tap on a row, or on its
// text, chooses it (a tap on the chosen row clears the choice); done hands back the choice,
// none included. On a server site it asks the site's option query, and the option a reply
// marks last becomes the choice; RADIO labels show rendered, others as they stand. On a
// cloud site it asks the add-on's cloud service for the items with the form's token: every
// label shows rendered and the choice stays as the field handed it.
class SingleSelectnFeedPopUp : public NFeedChoicePopUp {
    Q_OBJECT
public:
    using Selection = std::function<void(const std::optional<NFeedSelectDataHolder> &option)>;

    // json: "fieldId", "projectId", "requestTypeId" and the field's "nFeedData".
    SingleSelectnFeedPopUp(const Options &tableValue, const platform::Json &json,
                           const std::optional<NFeedSelectDataHolder> &checkedValue, Selection selection,
                           QObject *parent = nullptr);

    std::optional<NFeedSelectDataHolder> checkedValue;
    Selection selection;
    QString projectId;

    bool isCloud() const;

protected:
    SingleSelectnFeedPopUp(const QString &name, const Options &tableValue, const platform::Json &json,
                           const std::optional<NFeedSelectDataHolder> &checkedValue, Selection selection,
                           QObject *parent, bool searchField = true);

    Request requestOptions() override;
    std::optional<QString> projectKey() const override { return projectId; }
    void applyOptions(const NFeedOptionPage &page) override;
    bool isChosenOption(const NFeedSelectDataHolder &option) const override;
    void choose(const platform::IndexPath &indexPath) override;
    void handBack() override;
    void prepareCell(NFeedTextViewTableViewCell *cell, int row) override;
    bool isMultiple() const override { return false; }

    void tapRow(int row);
    // Whether an option a reply marks may become the choice: only while there is none and
    // the user has not chosen or cleared one here, so that a pull, a search asked again or
    // a later page never takes back what the user decided.
    bool adoptsMarks() const { return !checkedValue && !userDecided_; }

private:
    bool userDecided_ = false;
};
