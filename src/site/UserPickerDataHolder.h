#pragma once

#include <QString>

#include <optional>

// One user or asset object in the picker fields and their pop-ups. Filled field by field from
// the site's JSON by the screen that reads it; a key the JSON lacks leaves its field absent.
struct UserPickerDataHolder {
    // The user's or object's id.
    std::optional<QString> Id;
    // A secondary value: the e-mail address for users; "ORGANISATION" marks an organisation.
    std::optional<QString> anyObject;
    std::optional<QString> displayName;
    // Avatar address.
    std::optional<QString> avatar;
    std::optional<bool> selected;
};
