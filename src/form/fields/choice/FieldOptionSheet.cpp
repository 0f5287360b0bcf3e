#include "form/fields/choice/FieldOptionSheet.h"

using platform::Json;

FieldOptionSheet::FieldOptionSheet(const QString &name, Choice choice, const Options &options, const Json &json,
                                   QObject *parent)
    : OptionListSheet(Look{name, choice, Search::AfterPause, headerHeight, true}, parent), tableValue(options),
      data(json.isObject() ? json : Json::array()), fieldId(json["fieldId"].string().value_or(QString()))
{
    foldTexts();
}

void FieldOptionSheet::foldTexts()
{
    folded_.clear();
    folded_.reserve(tableValue.size());
    for (const MultiSingleSelectDataHolder &option : std::as_const(tableValue))
        folded_.append({option.label ? option.label->toCaseFolded() : QString(),
                        option.value ? option.value->toCaseFolded() : QString()});
}

FieldOptionSheet::Options FieldOptionSheet::filtered(const QString &text)
{
    if (folded_.size() != tableValue.size())
        foldTexts();
    const QString needle = text.toCaseFolded();
    Options found;
    for (qsizetype i = 0; i < folded_.size(); ++i) {
        const MultiSingleSelectDataHolder &option = tableValue.at(i);
        // An absent text has nothing to match, not even the empty search.
        if ((option.label && folded_.at(i).first.contains(needle))
            || (option.value && folded_.at(i).second.contains(needle)))
            found.append(option);
    }
    return found;
}

FieldOptionSheet::Options FieldOptionSheet::matching(const Options &options, const QString &text)
{
    const QString needle = text.toCaseFolded();
    Options found;
    for (const MultiSingleSelectDataHolder &option : options) {
        if ((option.label && option.label->toCaseFolded().contains(needle))
            || (option.value && option.value->toCaseFolded().contains(needle)))
            found.append(option);
    }
    return found;
}

void FieldOptionSheet::search(const std::optional<QString> &text)
{
    searchItemString = text;
    searchResultContent.clear();
    searchActive = text.has_value();
    if (searchActive)
        searchResultContent = filtered(*text);
    reload();
}

int FieldOptionSheet::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(shown().size());
}

bool FieldOptionSheet::choosable(const platform::IndexPath &indexPath) const
{
    return indexPath.row >= 0 && indexPath.row < shown().size() && shown().at(indexPath.row).value.has_value();
}
