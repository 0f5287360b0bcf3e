#pragma once

#include <QUrl>

namespace platform {
class HttpClient;
}

// Where the session's cookies may go: the stored site's origin and, when the site is a cloud
// site, the identity service its sign-in goes through. Read from the stored site at each ask,
// so storing a site, changing it or signing out moves the answer with it and no caller has to
// tell. Before a site is stored (the site probes) nothing carries the jar's cookies; an
// address with a user-info part is refused whatever its host, since it is meant to be read as
// another.
class SessionRecipients {
public:
    SessionRecipients() = delete;

    static bool receives(const QUrl &url);
    // Seats receives() as the judge of http's cookie jar, where none is seated yet.
    static void keepOn(platform::HttpClient *http);
};
