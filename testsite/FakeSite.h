#pragma once

#include "RecordedRequest.h"
#include "Reply.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testsite {

class CompanionRoutes;
class FakeSite;

using Handler = std::function<Reply(const RecordedRequest &)>;
// The common shape of a route file's handler: the site it answers for and what it received.
using SiteHandler = std::function<Reply(FakeSite &site, const RecordedRequest &request)>;
// Hears an answer as it leaves, with the request it answers.
using AnswerWatcher = std::function<void(const RecordedRequest &request, const Reply &reply)>;

// A service-desk site on loopback for tests and demos. It serves on threads of its own, so a test
// can drive a client on its main thread and then look at what the site received.
//
// How one request is answered, first match wins:
//   1. the refusal a real site gives a call its REST reference describes, when the request breaks
//      the reference's rule for it (ReferenceRules; recorded with its reason, see refusedRequests());
//   2. a scripted reply for its method and decoded path (scripts are the test's explicit word);
//   3. 401 without a body when the path lies under a requireSession() prefix and the request
//      carries no valid session cookie; under a signInPageWithoutSession() prefix, a redirect
//      to the sign-in page instead;
//   4. the route for its method and exact decoded path (HEAD falls back to GET), then the route of
//      the longest matching prefix;
//   5. 404 with a JSON body.
// Every request is recorded before its reply is produced, 404s and scripted ones included.
// Handlers run on the site's threads and must not block on the test's thread.
class FakeSite {
public:
    struct Options {
        std::string dataDir;  // "" -> env KELVARON_TESTSITE_DATA, else the bundled sample data of the checkout
        bool cloud = false;   // answer where cloud sites differ from server sites
        // Every answer leaves this long after its request arrived, as from a distant site:
        // the time one round trip adds on top of the reply's own delay.
        int answerDelayMs = 0;
    };

    static constexpr const char *kSessionCookie = "JSESSIONID";

    FakeSite();
    explicit FakeSite(Options options);
    ~FakeSite();
    FakeSite(const FakeSite &) = delete;
    FakeSite &operator=(const FakeSite &) = delete;

    // Binds 127.0.0.1 (0 = a free port); returns the port, -1 on failure.
    int start(int port = 0);
    // Wakes hanging and delayed requests, closes every connection and stops serving.
    void stop();
    // The port last bound; -1 before the first successful start.
    int port() const;
    std::string url(const std::string &host = "127.0.0.1") const;  // "http://<host>:<port>"
    bool isCloud() const;
    const std::string &dataDir() const;

    // Paths are matched decoded and without the query. route() replaces an earlier route
    // of the same method and path, the built-in ones included.
    void route(const std::string &method, const std::string &path, Handler handler);
    void routePrefix(const std::string &method, const std::string &prefix, Handler handler);
    // The same for a handler that is handed this site with each request.
    void route(const std::string &method, const std::string &path, SiteHandler handler);
    void routePrefix(const std::string &method, const std::string &prefix, SiteHandler handler);
    // Replies for the same method and path are consumed in the order given; times -1 = forever.
    void script(const std::string &method, const std::string &path, Reply reply, int times = -1);
    void clearScripts();
    // Scripted replies given a number of times and not yet all handed out: a test or tour
    // that stopped waiting before its request went out leaves them to the next asker.
    int scriptsLeft() const;

    // The round trip every later answer takes (see Options::answerDelayMs).
    void setAnswerDelay(int ms);
    int answerDelay() const;

    // Answers to this method and decoded path are held, recorded and produced but not sent,
    // until release() lets every held one go (and later ones pass again). A test holds one
    // answer while it looks at what the client does without it.
    void hold(const std::string &method, const std::string &path);
    void release(const std::string &method, const std::string &path);
    // How many answers to this method and path wait on a hold now, of either kind.
    int heldAnswers(const std::string &method, const std::string &path) const;
    // Requests to this method and decoded path are recorded on arrival, but the site acts on
    // them (routes, scripts, the change a write makes) only once releaseUnapplied() lets them
    // go: while held, every other request sees the site as before them. hold() is the other
    // case, a change already made whose answer has not left yet.
    void holdUnapplied(const std::string &method, const std::string &path);
    void releaseUnapplied(const std::string &method, const std::string &path);

    // Every answer to this method and decoded path that leaves whole, scripted ones
    // included, is handed to watcher first, on the site's threads: what the site told a
    // client, whoever made it up (a route keeps the form it showed, to judge what comes back).
    void watchAnswers(const std::string &method, const std::string &path, AnswerWatcher watcher);

    // Users and sessions. A successful sign-in sets the cookie kSessionCookie.
    void addUser(const std::string &user, const std::string &password);
    bool hasUser(const std::string &user) const;
    bool checkPassword(const std::string &user, const std::string &password) const;
    std::string createSession(const std::string &user);  // returns the cookie value
    bool hasSession(const RecordedRequest &request) const;
    std::string sessionUser(const RecordedRequest &request) const;  // "" without a valid session
    void endSessions();
    void requireSession(const std::string &pathPrefix);
    // The site's own pages and files under pathPrefix, asked without a valid session, send the
    // asker on to its sign-in form ("/login.jsp?os_destination=..."), which answers 200 with
    // the form, as the site does for a browser.
    void signInPageWithoutSession(const std::string &pathPrefix);
    // A user whose session may make the calls the reference keeps to administrators.
    void addAdministrator(const std::string &user);

    // Recorded requests: thread-safe copies, oldest first.
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(std::string_view decodedPath) const;
    void clearRequests();
    // The recorded requests the site refused as a real site refuses them, oldest first.
    std::vector<RecordedRequest> refusedRequests() const;

    // Contents of <dataDir>/<name>.json ("" if none). A cloud site reads <dataDir>/cloud/<name>.json
    // first, so the sample data of the two kinds of site differ only where the sites do.
    std::string data(std::string_view name) const;
    // As data(), with "{{baseUrl}}" replaced by the address the request was sent to
    // ("http://" + its Host header), as a real site writes its own links.
    std::string dataFor(std::string_view name, const RecordedRequest &request) const;
    std::string baseUrlOf(const RecordedRequest &request) const;

    // The push companion this site carries (its server plugin and the hosted service).
    CompanionRoutes &companion();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace testsite
