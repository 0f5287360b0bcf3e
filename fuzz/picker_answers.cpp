// The answers of the people and asset-object searches (the site's user search, its
// autocomplete of asset objects and both Insight searches) read into the list's rows, with
// the avatar address each row loads. Input: the answer's JSON.
#include "FuzzSupport.h"

#include "form/fields/people/UserPickerSearch.h"
#include "platform/core/Json.h"

#include <QUrl>

using platform::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ok = false;
    const Json answer = Json::parse(fuzz::bytes(data, size), &ok);
    if (!ok)
        return 0;
    using Kind = UserPickerSearch::Kind;
    for (Kind kind : {Kind::InsightServiceDesk, Kind::InsightObjects, Kind::Autocomplete, Kind::Users}) {
        for (const UserPickerDataHolder &row : UserPickerSearch::rowsOf(kind, answer)) {
            if (row.avatar)
                (void)QUrl(UserPickerSearch::avatarAddress(*row.avatar)).isValid();
        }
    }
    // The autocomplete's titles, also when the answer itself is the attribute list.
    if (answer.isArray())
        (void)UserPickerSearch::attributeText(answer.elements());
    for (const Json &result : answer["results"].elements().mid(0, 32))
        (void)UserPickerSearch::attributeText(result["attributes"].elements());
    return 0;
}
