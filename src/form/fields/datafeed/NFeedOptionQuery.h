#pragma once

#include "form/fields/datafeed/NFeedRestApi.h"
#include "platform/core/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The body of the data-feed add-on's option query and the dependency pairs of its cloud
// request, built from what a field or picker holds. Every caller sends "customFieldId",
// "userInput", "view" "EDIT", "fieldContext" {"isJsd": "true", "projectKey",
// "requestTypeId"} (null when unknown) and "startIndex"; the caller's kind decides the rest:
//
//   caller          "userInput"   "startIndex"  "length"             "formData"
//   Field           ""            0             -                    flat
//   MultiChoiceField ""           0             20 for TABLE         flat
//   SingleChoiceField ""          0             20 unless AUTOCOMPLETE flat
//   AutoCompleteList search text  0             -                    flat, parents only with values
//   PagedTable      ""            page start    20                   flat, parents only with values
//   ChoicePopUp     search text   0             -                    nested under the field's id
//
// Flat: the field's own id with its start (default ids, else []), replaced by the form's
// value for it, then every parent of "directParentIds" with its value or [] (a repeated id
// keeps the last value). The pickers list the parents only when the form holds any
// data-feed value at all; the pop-ups send each value as a list of texts.
class NFeedOptionQuery {
public:
    enum class Caller { Field, MultiChoiceField, SingleChoiceField, AutoCompleteList, PagedTable, ChoicePopUp };

    struct Input {
        QString fieldId;
        std::optional<QString> projectKey;
        std::optional<QString> requestTypeId;
        // The form's data-feed values, field id to a list of ids; anything but an object is none.
        platform::Json values;
        // The description's "directParentIds"; entries that are no text are left out.
        platform::Json directParentIds;
        // The ids the field's own entry starts with (its defaults).
        QStringList start;
        QString userInput;
        int startIndex = 0;
        // The field's "widgetConfiguration"."widgetType", which some callers page by.
        QString widgetType;
    };

    NFeedOptionQuery() = delete;

    static constexpr int kPageLength = 20;

    static platform::Json build(Caller caller, const Input &input);
    // The flat "formData" object; parentsWithoutValues lists the parents even when the form
    // holds no data-feed value.
    static platform::Json formData(const Input &input, bool parentsWithoutValues);

    // The cloud request's dependencies: walking "itemDependencies" in order, each id whose
    // form value is a non-empty list of texts, with the first of them. Entries that are no
    // text, values that are no list of texts and empty lists give nothing.
    static QList<NFeedRestApi::Dependency> cloudDependencies(const platform::Json &itemDependencies,
                                                            const platform::Json &values);
};
