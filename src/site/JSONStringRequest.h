#pragma once

#include "platform/core/HttpTypes.h"

#include <QString>

#include <optional>
#include <variant>

// A POST of a JSON text made elsewhere, sent byte for byte as given.
struct JSONStringRequest {
    QString url;
    QString jsonString;
    std::optional<platform::HttpHeaders> headers;

    // The request to send (POST, "Content-Type: application/json" unless a header of the
    // caller names another, 60 s time-out), or the invalid-URL failure when url is none.
    std::variant<platform::HttpRequest, platform::HttpFailure> asURLRequest() const;
};
