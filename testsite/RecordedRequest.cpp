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

std::string RecordedRequest::queryValue(std::string_view name) const
{
    for (const auto &[key, value] : UrlText::formFields(query)) {
        if (key == name)
            return value;
    }
    return {};
}

std::vector<std::string> RecordedRequest::segmentsAfter(std::string_view prefix) const
{
    std::vector<std::string> segments;
    if (path.compare(0, prefix.size(), prefix) != 0)
        return segments;
    const std::string rest = path.substr(prefix.size());
    size_t start = 0;
    while (true) {
        const size_t slash = rest.find('/', start);
        segments.push_back(UrlText::percentDecode(rest.substr(start, slash - start), false));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return segments;
}

}  // namespace testsite
