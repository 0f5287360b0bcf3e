#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsite {

// What the site answers to one request, including the ways a real site misbehaves:
// late, never, or by hanging up.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";             // "" sends no Content-Type
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers, repeatable (Set-Cookie)
    int delayMs = 0;    // the answer leaves after this delay
    bool hang = false;  // no answer until the site stops; then the connection closes
    bool drop = false;  // the connection closes without any answer

    static Reply json(std::string body, int status = 200);
    static Reply html(std::string body, int status = 200);
    static Reply empty(int status);  // no body, no content type

    Reply &withHeader(std::string name, std::string value);
    Reply &withDelay(int ms);
};

}  // namespace testsite
