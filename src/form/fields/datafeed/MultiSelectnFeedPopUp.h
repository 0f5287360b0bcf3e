#pragma once

#include "form/fields/datafeed/NFeedChoicePopUp.h"

#include <functional>

// The choice screen of a data-feed field that takes several options: a tap on a row ticks
// it or, ticked, unticks it (every copy of its id leaves the choice); a tap on the text
// alone does nothing. Done hands back the whole choice, an empty list included. It asks
// the site's option query on every site; a reply's marked options join the choice once
// each, never one the user unticked here. CHECKBOX labels show rendered, and a CHECKBOX
// option chosen is handed back in the look of the field's chips (the system font of 16,
// white); others stand as they are.
class MultiSelectnFeedPopUp : public NFeedChoicePopUp {
    Q_OBJECT
public:
    using Selection = std::function<void(const Options &checked)>;

    // json: "fieldId", "projectId", "portalId", "requestTypeId" and the field's "nFeedData".
    MultiSelectnFeedPopUp(const Options &tableArrayValues, const platform::Json &json, const Options &checkedValues,
                          Selection selection, QObject *parent = nullptr);

    Options checkedValues;
    Selection selection;

protected:
    MultiSelectnFeedPopUp(const QString &name, const Options &tableArrayValues, const platform::Json &json,
                          const Options &checkedValues, Selection selection, QObject *parent,
                          bool searchField = true);

    std::optional<QString> projectKey() const override { return data["projectId"].string(); }
    void applyOptions(const NFeedOptionPage &page) override;
    void appendOptions(const NFeedOptionPage &page) override;
    bool isChosenOption(const NFeedSelectDataHolder &option) const override;
    void choose(const platform::IndexPath &indexPath) override;
    void unchoose(const platform::IndexPath &indexPath) override;
    void handBack() override;
    bool isMultiple() const override { return true; }

    // Whether labels show rendered, and a chosen one goes back in the chips' look.
    virtual bool rendersLabels() const { return widgetType == QStringLiteral("CHECKBOX"); }
    // Whether the options a reply marks join the choice.
    virtual bool joinsMarkedOptions() const { return true; }

private:
    bool holds(const NFeedSelectDataHolder &option) const;
    bool untickedHere(const NFeedSelectDataHolder &option) const;

    // The options the user unticked on this screen: a reply marking one again (a pull, a
    // later page) leaves it unticked.
    Options unticked_;
    // The record the choice keeps for an option: a CHECKBOX label in the chips' look.
    NFeedSelectDataHolder chosenCopy(const NFeedSelectDataHolder &option) const;
};
