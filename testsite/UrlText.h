#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsite {

// The little URL text handling the site needs, kept independent of the server library's
// internals so that what the site decodes is exactly what the tests expect it to.
class UrlText {
public:
    // Resolves %XX escapes; a malformed escape stays as it is. With plusIsSpace, '+' becomes ' '
    // (form bodies and queries), otherwise it stays '+' (paths).
    static std::string percentDecode(std::string_view text, bool plusIsSpace);

    // Splits an application/x-www-form-urlencoded text into decoded name/value pairs, in order.
    static std::vector<std::pair<std::string, std::string>> formFields(std::string_view text);

    // Whether a key taken from a path may name a sample file: 1 to 64 letters, digits, '_'
    // or '-'.
    static bool isPlainName(std::string_view name);

    // The value of the named cookie in a Cookie header value; "" when absent.
    static std::string cookieValue(std::string_view cookieHeader, std::string_view name);
};

}  // namespace testsite
