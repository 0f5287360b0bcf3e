/*
 * Keeps the choice of a list that takes several options apart from the rows that show it, so a
 * reload or a new search can replace the rows without dropping anything chosen. Two lists matched
 * by option id carry the state: checkedValues holds what is chosen, unticked_ what the user took
 * out here. Replies come in through applyOptions and appendOptions, taps through choose and
 * unchoose, and handBack passes checkedValues to the callback given at construction.
 */
#include "form/fields/datafeed/MultiSelectnFeedPopUp.h"

#include "form/fields/datafeed/NFeedOptionLabel.h"
#include "platform/ui/TableView.h"
#include "site/CommonLinks.h"

#include <algorithm>

using platform::Json;

MultiSelectnFeedPopUp::MultiSelectnFeedPopUp(const Options &tableArrayValues, const Json &json,
                                             const Options &checkedValues, Selection selection, QObject *parent)
    : MultiSelectnFeedPopUp(QStringLiteral("multiSelectnFeedPopUp"), tableArrayValues, json, checkedValues,
                            std::move(selection), parent)
{
}

MultiSelectnFeedPopUp::MultiSelectnFeedPopUp(const QString &name, const Options &tableArrayValues, const Json &json,
                                             const Options &checkedValues, Selection selection, QObject *parent,
                                             bool searchField)
    : NFeedChoicePopUp(name, Choice::Multiple, tableArrayValues, json, parent, searchField), checkedValues(checkedValues),
      selection(std::move(selection))
{
}

bool MultiSelectnFeedPopUp::holds(const NFeedSelectDataHolder &option) const
{
    return std::any_of(checkedValues.cbegin(), checkedValues.cend(),
                       [&option](const NFeedSelectDataHolder &checked) { return sameOption(option, checked); });
}

bool MultiSelectnFeedPopUp::untickedHere(const NFeedSelectDataHolder &option) const
{
    return std::any_of(unticked_.cbegin(), unticked_.cend(),
                       [&option](const NFeedSelectDataHolder &gone) { return sameOption(option, gone); });
}

// The copy carries only the id, the HTML label, its rendering and the mark, so a plain label or
// column values do not travel with it. An option without an HTML label, or in a list that does not
// render, is kept whole.
NFeedSelectDataHolder MultiSelectnFeedPopUp::chosenCopy(const NFeedSelectDataHolder &option) const
{
    if (!rendersLabels() || !option.labelHtml)
        return option;
    NFeedSelectDataHolder copy;
    copy.id = option.id;
    copy.labelHtml = option.labelHtml;
    copy.attributedString = NFeedOptionLabel::rendered(*option.labelHtml, CommonLinks(nFeedApi.entityInfo));
    copy.selected = option.selected;
    return copy;
}

void MultiSelectnFeedPopUp::applyOptions(const NFeedOptionPage &page)
{
    // Only the rows go: checkedValues and unticked_ stay, so appendOptions can weigh the new
    // reply's marks against what the user has already done.
    tableValue.clear();
    appendOptions(page);
}

// If a reply marks id 7 twice, both rows are listed, but the second finds 7 held by checkedValues
// and adds nothing. If the user had unticked 7, neither joins.
void MultiSelectnFeedPopUp::appendOptions(const NFeedOptionPage &page)
{
    tableValue.reserve(tableValue.size() + page.options.size());
    for (const NFeedSelectDataHolder &option : page.options) {
        NFeedSelectDataHolder shown = listed(option, rendersLabels());
        // A table shows every column of its rows.
        if (pagesOnSite())
            shown.label = option.label;
        tableValue.append(shown);
        // A reply may mark an option more than once: it joins the choice once.
        if (joinsMarkedOptions() && option.selected == true && !holds(shown) && !untickedHere(shown))
            checkedValues.append(chosenCopy(shown));
    }
}

bool MultiSelectnFeedPopUp::isChosenOption(const NFeedSelectDataHolder &option) const { return holds(option); }

void MultiSelectnFeedPopUp::choose(const platform::IndexPath &indexPath)
{
    const NFeedSelectDataHolder &option = item(indexPath.row);
    if (!holds(option))
        checkedValues.append(chosenCopy(option));
    // Ticking again lifts the earlier untick, so the option no longer counts as taken out.
    unticked_.erase(std::remove_if(unticked_.begin(), unticked_.end(),
                                   [&option](const NFeedSelectDataHolder &gone) { return sameOption(option, gone); }),
                    unticked_.end());
    showChecked(indexPath, true);
}

void MultiSelectnFeedPopUp::unchoose(const platform::IndexPath &indexPath)
{
    const NFeedSelectDataHolder option = item(indexPath.row);
    checkedValues.erase(std::remove_if(checkedValues.begin(), checkedValues.end(),
                                       [&option](const NFeedSelectDataHolder &checked) {
                                           return sameOption(option, checked);
                                       }),
                        checkedValues.end());
    if (!untickedHere(option))
        unticked_.append(option);
    showChecked(indexPath, false);
}

void MultiSelectnFeedPopUp::handBack()
{
    // The callback may be empty, and calling an empty std::function throws.
    if (selection)
        selection(checkedValues);
}
