#pragma once

#include "PortalsScreenTest.h"

#include "FakeSite.h"
#include "platform/ui/RefreshControl.h"

#include <optional>
#include <string>

// The home tab against a site that runs the theming add-on: a case scripts the add-on's
// answer (and, where it matters, the models) and pulls to refresh.
class ThemedPortalsTest : public PortalsScreenTest {
protected:
    static constexpr const char *kModelsPath = "/rest/servicedesk/1/customer/models";
    static constexpr const char *kThemePath = "/rest/refinedtheme-jsd/latest/client/site/global";

    // Loads the tab once more with these answers from on; the first call opens the tab.
    void load(testsite::FakeSite &on, const std::string &theme, const std::optional<std::string> &models = std::nullopt)
    {
        on.clearScripts();
        on.script("GET", kThemePath, testsite::Reply::json(theme));
        if (models)
            on.script("POST", kModelsPath, testsite::Reply::json(*models));
        if (!portals) {
            open(false);
            services->clock().advance(Portals::firstLoadDelayMs);
            ASSERT_TRUE(waitForLoads(1));
            return;
        }
        const int before = loads;
        portals->refreshController->pull();
        ASSERT_TRUE(waitForLoads(before + 1));
    }

    void load(const std::string &theme, const std::optional<std::string> &models = std::nullopt)
    {
        load(site, theme, models);
    }
};
