#pragma once

namespace testsite {

class FakeSite;

// The answers of a service-desk site that every test relies on: the probes a client sends
// before it knows what the site is, the portal's "models" call and the sign-in endpoints.
// Static answers come from the site's data folder; sign-in is judged against its users.
class ServiceDeskRoutes {
public:
    static void install(FakeSite &site);
};

}  // namespace testsite
