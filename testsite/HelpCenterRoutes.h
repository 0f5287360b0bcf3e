#pragma once

#include <string>

namespace testsite {

class FakeSite;

// The help centre of a site that runs the theming add-on: the add-on's description of one
// category (from the data folder, "refinedtheme/category-<key>.json") and the portal's own
// web pages that the app shows in its browser. The pages carry the theme's chrome (banner,
// site switcher, layout group, footer, announcements) around their content, and greet the
// signed-in user by name; without a session they ask for a sign-in, as a real portal does.
class HelpCenterRoutes {
public:
    static void install(FakeSite &site);
    // The page the site serves under the path, for a user ("" when signed out).
    static std::string page(const std::string &path, const std::string &user);
};

}  // namespace testsite
