#pragma once

namespace testsite {

class FakeSite;

// The add-ons' own cloud services that keep part of a cloud request form, served by the site
// under two prefixes (tests point the settings nFeedCloudServiceURL and formsCloudServiceURL
// at url() + the prefix):
//   - the data-feed add-on's items configuration of a project's request type, an item's
//     options for its parents' values (addon/items-options-<item>.json), and its page
//     of the create form whose <meta name="jwtToken"> holds the token "abc";
//   - the extender add-on's dynamic forms, request createmeta, translations and bundled
//     fields, and for a request's page its right-panel data (the request's SLAs) and the
//     dynamic-forms configuration of the request's type.
// The answers come from the data folder (addon/*.json). Every call needs the header
// "authorization: JWT <token>" with a token; without one the services answer 401.
class AddonServiceRoutes {
public:
    static constexpr const char *kDataFeedServicePath = "/datafeed-service";
    static constexpr const char *kFormsServicePath = "/forms-service";
    // The data-feed add-on's page of the create form, and the token its head carries.
    static constexpr const char *kDataFeedCreatePage = "/plugins/servlet/data-feed/request-create";
    static constexpr const char *kDataFeedToken = "abc";

    static void install(FakeSite &site);
};

}  // namespace testsite
