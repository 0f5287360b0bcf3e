#pragma once

namespace testsite {

class FakeSite;

// What a portal's request-types screen asks a site for besides the portal models: the
// theming add-on's item of the portal ("refinedtheme/item-<key>" of the data folder; 404
// for a portal the add-on does not know), for a signed-in session only.
class RequestTypeRoutes {
public:
    static void install(FakeSite &site);
};

}  // namespace testsite
