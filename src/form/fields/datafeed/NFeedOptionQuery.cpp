/*
 * Builds the option query in two stages: formData gathers the field's own value and its parents'
 * values, then build wraps them in the envelope and adds what the kind of caller calls for. The
 * kind settles three things separately: whether parents are listed without form values, whether
 * the search text is sent, and whether a page length is set. The cloud dependencies take a path of
 * their own and read the form's values directly. Nothing is kept between calls.
 */
#include "form/fields/datafeed/NFeedOptionQuery.h"

using platform::Json;

namespace {

Json textOrNull(const std::optional<QString> &text) { return text ? Json(*text) : Json(); }

// A value as a list of texts: a list keeps its texts (other entries are left out), a lone
// text becomes a list of one, anything else an empty list.
Json textList(const Json &value)
{
    if (const std::optional<QString> text = value.string())
        return Json::fromStringList({*text});
    QStringList texts;
    for (const Json &entry : value.elements()) {
        if (const std::optional<QString> text = entry.string())
            texts.append(*text);
    }
    return Json::fromStringList(texts);
}

Json eachAsTextList(const Json &flat)
{
    Json lists = Json::object();
    for (const QString &key : flat.keys())
        lists.set(key, textList(flat[key]));
    return lists;
}

} // namespace

Json NFeedOptionQuery::formData(const Input &input, bool parentsWithoutValues)
{
    // An empty object counts as no values, just like a value that is no object.
    const bool hasValues = input.values.isObject() && input.values.size() > 0;
    Json data = Json::object();
    // The form's entry wins as soon as the key exists, even when it holds an empty list; start
    // fills in only for a missing key.
    data.set(input.fieldId, hasValues && input.values.contains(input.fieldId) ? input.values[input.fieldId]
                                                                               : Json::fromStringList(input.start));
    if (!hasValues && !parentsWithoutValues)
        return data;
    for (const Json &parent : input.directParentIds.elements()) {
        const std::optional<QString> id = parent.string();
        if (!id)
            continue;
        // With field "f", start ["1"], parents ["p", "q"] and form values {"p": ["7"]}, the result
        // is {"f": ["1"], "p": ["7"], "q": []}.
        data.set(*id, hasValues && input.values.contains(*id) ? input.values[*id] : Json::array());
    }
    return data;
}

Json NFeedOptionQuery::build(Caller caller, const Input &input)
{
    const bool picker = caller == Caller::AutoCompleteList || caller == Caller::PagedTable;
    Json data = formData(input, !picker && caller != Caller::ChoicePopUp);
    // The flat data above becomes {"f": {"f": ["1"], "p": ["7"], "q": []}}. The wrapping comes
    // after formData, so both shapes follow the same rules for defaults and parents.
    if (caller == Caller::ChoicePopUp)
        data = Json::object().set(input.fieldId, eachAsTextList(data));

    const bool searches = caller == Caller::AutoCompleteList || caller == Caller::ChoicePopUp;
    bool paged = false;
    // The two choice fields test in opposite directions: with an empty widgetType a
    // SingleChoiceField sends a length and a MultiChoiceField does not.
    switch (caller) {
    case Caller::MultiChoiceField:
        paged = input.widgetType == QStringLiteral("TABLE");
        break;
    case Caller::SingleChoiceField:
        paged = input.widgetType != QStringLiteral("AUTOCOMPLETE");
        break;
    case Caller::PagedTable:
        paged = true;
        break;
    default:
        break;
    }

    // Input may carry a search text or start index that the caller's kind does not use; these are
    // replaced by "" and 0 here.
    Json query = Json::object()
                     .set("customFieldId", Json(input.fieldId))
                     .set("userInput", Json(searches ? input.userInput : QString()))
                     .set("view", Json("EDIT"))
                     .set("fieldContext", Json::object()
                                              .set("isJsd", Json("true"))
                                              .set("projectKey", textOrNull(input.projectKey))
                                              .set("requestTypeId", textOrNull(input.requestTypeId)))
                     .set("formData", data)
                     .set("startIndex", Json(caller == Caller::PagedTable ? input.startIndex : 0));
    if (paged)
        query.set("length", Json(kPageLength));
    return query;
}

QList<NFeedRestApi::Dependency> NFeedOptionQuery::cloudDependencies(const Json &itemDependencies, const Json &values)
{
    QList<NFeedRestApi::Dependency> dependencies;
    if (!values.isObject())
        return dependencies;
    for (const Json &entry : itemDependencies.elements()) {
        const std::optional<QString> id = entry.string();
        if (!id || !values.contains(*id))
            continue;
        const Json value = values[*id];
        if (!value.isArray() || value.size() == 0)
            continue;
        bool allTexts = true;
        for (const Json &v : value.elements())
            allTexts = allTexts && v.isString();
        // One entry that is no text rules out the whole value. Given {"a": ["3", "4"], "b": [],
        // "c": ["5", 6]} and the dependencies a, b, c, only the pair a and "3" results.
        if (allTexts)
            dependencies.append({*id, value[0].stringValue()});
    }
    return dependencies;
}
