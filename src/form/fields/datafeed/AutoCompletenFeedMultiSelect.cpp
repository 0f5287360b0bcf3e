#include "form/fields/datafeed/AutoCompletenFeedMultiSelect.h"

AutoCompletenFeedMultiSelect::AutoCompletenFeedMultiSelect(const Options &tableArrayValues, const platform::Json &json,
                                                           const Options &checkedValues, Selection selection,
                                                           QObject *parent)
    : MultiSelectnFeedPopUp(QStringLiteral("autoCompletenFeedMultiSelect"), tableArrayValues, json, checkedValues,
                            std::move(selection), parent)
{
}
