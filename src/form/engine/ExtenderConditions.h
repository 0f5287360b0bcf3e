#pragma once

#include "platform/core/Json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class FieldRecordList;

// The extender add-on's conditions on a cloud form: a field is shown only while the
// conditions it states on other fields' values hold. A field's conditions come as groups,
// each an ordered list of conditions {"targetType", "checkFunction", "targetId",
// "expectedValue"}; the target is the first record of the form that carries "targetId"
// (records inside bundle rows are never targets), read through its hidden flag and its
// fieldValues, never through a widget.
//
// Nothing here keeps state: each operation reads the records as they are at the call.
class ExtenderConditions {
public:
    // The conditions by conditioned field id.
    using Table = QHash<QString, std::optional<QList<platform::Json>>>;
    // How a date target's value and the expected text are read.
    enum class DateMode { Date, DateAndTime };

    // Whether the field with these condition groups is to be hidden. A condition whose
    // "targetType" is not a kind listed below gives no verdict; the field is shown when
    // no condition gives one, or when some group whose conditions give verdicts has all of
    // them met, and hidden otherwise.
    static bool isHiddenByExtenderConditions(const std::optional<QList<platform::Json>> &groups,
                                             const FieldRecordList &stackView);

    // Every field of the table judged against the form, in form order, then the fields
    // that depend on one whose shown state changed, until nothing changes. A record whose
    // shown state changes is sent resetView. Fields no record carries are skipped.
    static void applyExtenderConditions(const Table &table, FieldRecordList &stackView);

    // The six checks, one per family of target kinds; each answers true when the condition
    // is NOT met. Whatever the check, a condition is not met when its target is missing or
    // hidden, when the target reports its value under another shape, or when
    // "checkFunction" is not one of the family's.
    //
    // "multiuserpicker", "components", "multiselect", "labels" ("checked" a list):
    // "containsany", "contains", "doesnotcontain", "notempty", "containsall".
    static bool checkMultiValueCondition(const platform::Json &condition, const FieldRecordList &stackView);
    // "multicheckboxes" ("checked" a list): "anychecked", "ischecked", "isnotchecked",
    // "allchecked".
    static bool checkCheckboxCondition(const platform::Json &condition, const FieldRecordList &stackView);
    // "priority", "singleselect", "userpicker", "textarea", "textfield", "urlfield",
    // "radiobuttons", "numberfield" ("checked" a non-empty text): "isequal" (letter case
    // ignored), "notempty", "isgreaterthan", "islessthan" (32-bit numbers; a text that is
    // no number whole counts as 0).
    static bool checkSingleValueCondition(const platform::Json &condition, const FieldRecordList &stackView);
    // "datepicker" (date mode), "datetimepicker" (date-and-time mode) ("date" a non-empty
    // text in the date field's value format): "isequal", "isdatelaterthan",
    // "isdateearlierthan", "notempty".
    static bool checkDateCondition(const platform::Json &condition, const FieldRecordList &stackView, DateMode mode);
    // "cascadingselect" ("parentValue" and "childValue" texts): "notempty",
    // "isequalcascadingparent", "isequalcascadingchild".
    static bool checkCascadingCondition(const platform::Json &condition, const FieldRecordList &stackView);
    // "attachment" ("empty" a Boolean): "notempty".
    static bool checkAttachmentCondition(const platform::Json &condition, const FieldRecordList &stackView);

    // The ids whose records the groups' conditions read: the text "targetId" of every
    // condition that gives a verdict, each once, in the order they come.
    static QStringList targetIds(const std::optional<QList<platform::Json>> &groups);
};
