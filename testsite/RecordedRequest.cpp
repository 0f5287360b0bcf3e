#include "RecordedRequest.h"

#include "UrlText.h"

#include <strings.h>

namespace testsite {

std::string RecordedRequest::header(std::string_view name) const
{
    for (const auto &[key, value] : headers) {
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    }
    return {};
}

std::string RecordedRequest::decodedPath() const
{
    return UrlText::percentDecode(path, false);
}

}  // namespace testsite
