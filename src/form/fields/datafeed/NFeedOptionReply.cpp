/*
 * Reads three reply shapes into the same page record, each reader with its own rule for which
 * options count. The server reader goes by the texts in "values", while the cloud readers take
 * "label" and look at "isNoResultTemplate". Callers therefore have to pick the reader that fits
 * the reply, since listedAny and selected are worked out differently in each.
 */
#include "form/fields/datafeed/NFeedOptionReply.h"

using platform::Json;

namespace {

// All or nothing: ["a", 1] gives no list rather than ["a"], so positions always match the columns.
// A returned list is never empty, which the calls to first() below rely on.
std::optional<QStringList> texts(const Json &list)
{
    if (!list.isArray() || list.size() == 0)
        return std::nullopt;
    QStringList out;
    for (const Json &entry : list.elements()) {
        const std::optional<QString> text = entry.string();
        if (!text)
            return std::nullopt;
        out.append(*text);
    }
    return out;
}

} // namespace

NFeedOptionPage NFeedOptionReply::readServer(const Json &reply)
{
    NFeedOptionPage page;
    const Json options = reply["options"];
    // Taken from the raw list, before the loop drops options without usable texts.
    page.listedAny = options.isArray() && options.size() > 0;
    for (const Json &option : options.elements()) {
        const std::optional<QStringList> values = texts(option["values"]);
        if (!values)
            continue;
        NFeedSelectDataHolder record;
        record.id = option["id"].string();
        record.label = *values;
        record.labelHtml = values->first();
        record.selected = option["isSelected"].boolean();
        page.options.append(record);
    }
    for (const Json &chosen : reply["selectedOptions"].elements()) {
        NFeedSelectDataHolder record;
        record.id = chosen["id"].string();
        if (const std::optional<QStringList> values = texts(chosen["values"])) {
            record.label = *values;
            record.labelHtml = values->first();
        }
        // A selected entry needs an id but no texts, the reverse of the options above, which need
        // texts and may lack an id.
        if (record.id)
            page.selected.append(record);
    }
    page.hasNext = reply["hasNext"].boolValue();
    page.columnNames = texts(reply["columnNames"]).value_or(QStringList());
    page.readonlyDisplay = reply["readonlyDisplay"].stringValue();
    return page;
}

NFeedOptionPage NFeedOptionReply::readCloud(const Json &reply)
{
    NFeedOptionPage page;
    const Json options = reply["options"];
    for (const Json &option : options.elements()) {
        // The flag is optional, so an option passes only with an explicit false; a missing flag is
        // skipped just as true is.
        if (option["isNoResultTemplate"].boolean() != false)
            continue;
        NFeedSelectDataHolder record;
        record.id = option["id"].string();
        record.labelHtml = option["label"].stringValue();
        page.options.append(record);
    }
    // Counted after the filter, so a reply holding nothing but template entries reads as having
    // listed none.
    page.listedAny = !page.options.isEmpty();
    return page;
}

NFeedOptionPage NFeedOptionReply::readCloudFirst(const Json &reply)
{
    NFeedOptionPage page;
    const Json options = reply["options"];
    page.listedAny = options.isArray() && options.size() > 0;
    if (!page.listedAny)
        return page;
    const Json first = options[0];
    NFeedSelectDataHolder record;
    record.id = first["id"].string();
    record.labelHtml = first["label"].stringValue();
    page.options.append(record);
    // The first option is listed whatever its flag says, but is selected only on an explicit
    // false. With true or no flag the page has one option and no selection.
    if (first["isNoResultTemplate"].boolean() == false)
        page.selected.append(record);
    return page;
}
