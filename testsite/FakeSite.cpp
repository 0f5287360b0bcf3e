#include "FakeSite.h"

#include "AddonServiceRoutes.h"
#include "AttachmentUploadRoutes.h"
#include "BodyCuts.h"
#include "CommentFileRoutes.h"
#include "HelpCenterRoutes.h"
#include "CompanionRoutes.h"
#include "ConnectionCloser.h"
#include "DataFeedRoutes.h"
#include "ExtenderRequestRoutes.h"
#include "ReferenceRules.h"
#include "RequestCreateRoutes.h"
#include "RequestRoutes.h"
#include "LabelRoutes.h"
#include "PickerRoutes.h"
#include "PortalRoutes.h"
#include "RequestTypeRoutes.h"
#include "SearchRoutes.h"
#include "ServiceDeskRoutes.h"
#include "UrlText.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <pthread.h>
#include <strings.h>

namespace testsite {

namespace {

struct Script {
    Reply reply;
    int remaining = -1;
};

struct PrefixRoute {
    std::string method;
    std::string prefix;
    Handler handler;
};

using RouteKey = std::pair<std::string, std::string>;

// Headers the server library adds to what it received; they never came over the wire.
bool isAddedByServer(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// The server library parses multipart bodies into parts and keeps nothing of the raw bytes, but
// uploads must be checked byte for byte. Before the body is read, the request's content type is
// swapped for a neutral one so the body arrives whole; the handler, which runs next on the same
// thread, puts the original back.
thread_local std::string tlsMultipartContentType;

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string newSessionToken()
{
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard lock(mutex);
    static const char digits[] = "0123456789ABCDEF";
    std::string token;
    for (int i = 0; i < 32; ++i)
        token.push_back(digits[generator() % 16]);
    return token;
}

// A value for a query: everything but the unreserved characters percent-encoded.
std::string fakeSiteQueryEncoded(std::string_view text)
{
    static const char *digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[u >> 4]);
            out.push_back(digits[u & 15]);
        }
    }
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string jsonEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out.push_back(c);
            }
        }
    }
    return out;
}

// The bundled sample data. Every program of the build lives one folder below the build folder,
// and the data's place seen from there is fixed when the build is configured.
std::string defaultDataDir()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return KELVARON_TESTSITE_DATA_FROM_BUILD;
    return (self.parent_path().parent_path() / KELVARON_TESTSITE_DATA_FROM_BUILD).lexically_normal().string();
}

}  // namespace

struct FakeSite::Impl {
    Options options;
    std::string dataDir;

    mutable std::mutex mutex;
    std::condition_variable wake;  // delayed, held and hanging replies wait on it
    bool stopping = false;
    int answerDelayMs = 0;
    std::set<RouteKey> holds;
    std::set<RouteKey> unappliedHolds;
    std::map<RouteKey, int> waitingOnHold;

    // One server per loopback address, on one port: names of the site such as
    // "desk.localhost" resolve to ::1 before 127.0.0.1, and a client is to find the site at
    // the first address it tries, as it does a real one.
    struct Listener {
        std::unique_ptr<httplib::Server> server;
        std::thread thread;
    };
    std::vector<Listener> listeners;
    int port = -1;

    std::map<RouteKey, Handler> routes;
    std::vector<PrefixRoute> prefixRoutes;
    std::map<RouteKey, std::deque<Script>> scripts;
    std::map<RouteKey, std::vector<AnswerWatcher>> watchers;
    std::map<std::string, std::string> users;     // user -> password
    std::map<std::string, std::string> sessions;  // cookie value -> user
    std::vector<std::string> protectedPrefixes;
    std::vector<std::string> signInPagePrefixes;
    std::set<std::string> administrators;
    std::vector<RecordedRequest> recorded;
    std::unique_ptr<CompanionRoutes> companion;

    std::string sessionUserLocked(const RecordedRequest &request) const
    {
        const std::string token = UrlText::cookieValue(request.header("Cookie"), kSessionCookie);
        if (token.empty())
            return {};
        const auto it = sessions.find(token);
        return it == sessions.end() ? std::string() : it->second;
    }

    static RecordedRequest record(const httplib::Request &req)
    {
        RecordedRequest rec;
        rec.method = req.method;
        rec.target = req.target;
        const size_t question = rec.target.find('?');
        rec.path = rec.target.substr(0, question);
        rec.query = question == std::string::npos ? std::string() : rec.target.substr(question + 1);
        rec.body = req.body;
        for (const auto &[name, value] : req.headers) {
            if (isAddedByServer(name))
                continue;
            if (!tlsMultipartContentType.empty() && ::strcasecmp(name.c_str(), "Content-Type") == 0)
                rec.headers.emplace_back(name, tlsMultipartContentType);
            else
                rec.headers.emplace_back(name, value);
        }
        tlsMultipartContentType.clear();
        return rec;
    }

    // A request BodyCuts names: recorded as it stands (no body yet) and its connection
    // closed before the body is read. False for every other request.
    bool cutWhileReceiving(const FakeSite &site, const httplib::Request &req)
    {
        // record() hands the multipart type over once; the request's own record needs it too.
        const std::string multipartType = tlsMultipartContentType;
        RecordedRequest rec = record(req);
        tlsMultipartContentType = multipartType;
        if (!BodyCuts::take(site, rec.method, rec.decodedPath()))
            return false;
        rec.body.clear();
        {
            std::lock_guard lock(mutex);
            recorded.push_back(rec);
        }
        ConnectionCloser::closeConnection(req.local_addr, req.local_port, req.remote_addr, req.remote_port);
        return true;
    }

    // Chooses the reply under the lock; a route's handler runs outside it, so handlers may use
    // the site's own API.
    Reply answer(const RecordedRequest &received)
    {
        RecordedRequest rec = received;
        const std::string path = rec.decodedPath();
        Handler handler;
        {
            std::unique_lock lock(mutex);
            ReferenceRules::Asker asker;
            asker.cloud = options.cloud;
            const std::string user = sessionUserLocked(rec);
            asker.signedIn = !user.empty();
            asker.administrator = administrators.count(user) > 0;
            const std::optional<ReferenceRules::Refusal> refusal = ReferenceRules::check(rec, asker);
            if (refusal)
                rec.refusal = refusal->reason;
            recorded.push_back(rec);
            if (refusal)
                return refusal->reply;
            // Recorded, but not acted on yet: scripts and routes, and the change a write makes,
            // wait until the hold is let go.
            if (const RouteKey key{rec.method, path}; unappliedHolds.count(key)) {
                ++waitingOnHold[key];
                wake.wait(lock, [&] { return stopping || !unappliedHolds.count(key); });
                --waitingOnHold[key];
                if (stopping) {
                    Reply dropped;
                    dropped.drop = true;
                    return dropped;
                }
            }

            const auto script = scripts.find({rec.method, path});
            if (script != scripts.end() && !script->second.empty()) {
                Script &next = script->second.front();
                Reply reply = next.reply;
                if (next.remaining > 0 && --next.remaining == 0)
                    script->second.pop_front();
                return reply;
            }

            for (const std::string &prefix : protectedPrefixes) {
                if (startsWith(path, prefix) && sessionUserLocked(rec).empty())
                    return Reply::empty(401);
            }
            for (const std::string &prefix : signInPagePrefixes) {
                if (startsWith(path, prefix) && sessionUserLocked(rec).empty()) {
                    Reply reply = Reply::html("<html><body>Moved</body></html>", 302);
                    reply.headers.emplace_back("Location", "/login.jsp?permissionViolation=true&os_destination="
                                                               + fakeSiteQueryEncoded(path));
                    return reply;
                }
            }

            auto exact = routes.find({rec.method, path});
            if (exact == routes.end() && rec.method == "HEAD")
                exact = routes.find({"GET", path});
            if (exact != routes.end()) {
                handler = exact->second;
            } else {
                size_t best = 0;
                for (const PrefixRoute &candidate : prefixRoutes) {
                    const bool methodFits = candidate.method == rec.method || (rec.method == "HEAD" && candidate.method == "GET");
                    if (methodFits && startsWith(path, candidate.prefix) && (!handler || candidate.prefix.size() > best)) {
                        handler = candidate.handler;
                        best = candidate.prefix.size();
                    }
                }
            }
        }
        if (!handler)
            return ReferenceRules::unknownResource(rec);
        try {
            return handler(rec);
        } catch (const std::exception &e) {
            return Reply::json(std::string(R"({"errorMessage":")") + jsonEscaped(e.what()) + "\"}", 500);
        }
    }

    // Waits up to ms, or for ever when ms < 0; false when the site began to stop meanwhile.
    bool waitUnlessStopping(int ms)
    {
        std::unique_lock lock(mutex);
        if (ms < 0) {
            wake.wait(lock, [this] { return stopping; });
            return false;
        }
        return !wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    // Waits while a hold lies on this method and path; false when the site began to stop.
    bool waitWhileHeld(const RouteKey &key)
    {
        std::unique_lock lock(mutex);
        if (!holds.count(key))
            return !stopping;
        ++waitingOnHold[key];
        wake.wait(lock, [&] { return stopping || !holds.count(key); });
        --waitingOnHold[key];
        return !stopping;
    }

    // Waits until the round trip since the request's arrival has passed.
    bool waitRoundTrip(std::chrono::steady_clock::time_point arrived)
    {
        std::unique_lock lock(mutex);
        const auto due = arrived + std::chrono::milliseconds(answerDelayMs);
        return !wake.wait_until(lock, due, [this] { return stopping; });
    }

    // httplib answers a client that accepts "br" with brotli at its slowest quality, once the
    // round trip is over: some 5 ms an answer, and 20 ms for a request's models, that no real
    // site spends and that every latency figure would carry. Such a client is answered in gzip
    // (zlib's default level) instead. The request is httplib's own object, lent to the
    // handler as const.
    static void offerNoBrotli(httplib::Request &req)
    {
        for (auto [it, end] = req.headers.equal_range("Accept-Encoding"); it != end; ++it) {
            std::string kept;
            std::stringstream tokens(it->second);
            for (std::string token; std::getline(tokens, token, ',');) {
                const auto from = token.find_first_not_of(' ');
                if (from == std::string::npos || token.compare(from, 2, "br") == 0)
                    continue;
                kept += (kept.empty() ? "" : ", ") + token.substr(from);
            }
            it->second = kept;
        }
    }

    // Outside the lock, so watchers may use the site's own API.
    void tellWatchers(const RecordedRequest &rec, const Reply &reply)
    {
        std::vector<AnswerWatcher> listening;
        {
            std::lock_guard lock(mutex);
            const auto found = watchers.find({rec.method, rec.decodedPath()});
            if (found != watchers.end())
                listening = found->second;
        }
        for (const AnswerWatcher &watcher : listening)
            watcher(rec, reply);
    }

    void serve(const httplib::Request &req, httplib::Response &res)
    {
        const auto arrived = std::chrono::steady_clock::now();
        // A client that gives up early makes the next write fail; that must not end the process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        offerNoBrotli(const_cast<httplib::Request &>(req));
        const RecordedRequest rec = record(req);
        const Reply reply = answer(rec);

        bool keep = waitWhileHeld({rec.method, rec.decodedPath()});
        if (keep && reply.hang)
            keep = waitUnlessStopping(-1);
        else if (keep && reply.delayMs > 0)
            keep = waitUnlessStopping(reply.delayMs);
        if (keep)
            keep = waitRoundTrip(arrived);
        if (!keep || reply.drop) {
            ConnectionCloser::closeConnection(req.local_addr, req.local_port, req.remote_addr, req.remote_port);
            res.status = 500;  // never reaches the client: the connection is gone
            return;
        }
        if (!reply.cutBody && !reply.stallBody)
            tellWatchers(rec, reply);

        res.status = reply.status;
        bool contentTypeGiven = false;
        for (const auto &[name, value] : reply.headers) {
            res.headers.emplace(name, value);
            contentTypeGiven = contentTypeGiven || ::strcasecmp(name.c_str(), "Content-Type") == 0;
        }
        if (reply.cutBody || reply.stallBody) {
            // The answer's length is announced and part of it sent; the rest never is.
            const std::string body = reply.body.size() >= 2 ? reply.body : std::string(16, ' ');
            const bool stall = reply.stallBody;
            res.set_content_provider(body.size(), contentTypeGiven ? std::string() : reply.contentType,
                                     [this, body, stall](size_t offset, size_t, httplib::DataSink &sink) {
                                         if (offset == 0)
                                             sink.write(body.data(), body.size() / 2);
                                         if (stall)
                                             waitUnlessStopping(-1);
                                         return false;
                                     });
            return;
        }
        if (!contentTypeGiven && !reply.contentType.empty())
            res.headers.emplace("Content-Type", reply.contentType);
        res.body = reply.body;
    }
};

FakeSite::FakeSite() : FakeSite(Options{}) {}

FakeSite::FakeSite(Options options) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    d->answerDelayMs = std::max(d->options.answerDelayMs, 0);
    d->dataDir = d->options.dataDir;
    if (d->dataDir.empty()) {
        const char *env = std::getenv("KELVARON_TESTSITE_DATA");
        d->dataDir = env && *env ? std::string(env) : defaultDataDir();
    }
    addUser("demo", "demo");
    ServiceDeskRoutes::install(*this);
    RequestRoutes::install(*this);
    RequestCreateRoutes::install(*this);
    d->companion = std::make_unique<CompanionRoutes>(*this);
    PortalRoutes::install(*this);
    RequestTypeRoutes::install(*this);
    CommentFileRoutes::install(*this);
    SearchRoutes::install(*this);
    HelpCenterRoutes::install(*this);
    AddonServiceRoutes::install(*this);
    ExtenderRequestRoutes::install(*this);
    PickerRoutes::install(*this);
    LabelRoutes::install(*this);
    DataFeedRoutes::install(*this);
    AttachmentUploadRoutes::install(*this);
}

CompanionRoutes &FakeSite::companion() { return *d->companion; }

FakeSite::~FakeSite()
{
    stop();
    BodyCuts::forget(*this);
}

namespace {

std::unique_ptr<httplib::Server> makeServer(const httplib::Server::Handler &handler,
                                            const std::function<bool(const httplib::Request &)> &cut)
{
    auto server = std::make_unique<httplib::Server>();
    // The library's default also sets SO_REUSEPORT, which would let two sites share a port.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // A reply leaves as headers and body in two writes: without this, the body of an answer
    // on a kept connection waits for the client's delayed acknowledgement of the headers
    // (40 ms), which no real site adds to a round trip.
    server->set_tcp_nodelay(true);
    // Hanging replies hold a thread each; leave plenty for the requests that follow them.
    server->new_task_queue = [] { return new httplib::ThreadPool(64); };
    // Idle connections are closed by stop(), so a long keep-alive costs nothing at shutdown and
    // spares clients the race of reusing a connection the site is just closing.
    server->set_keep_alive_timeout(30);
    server->set_pre_routing_handler([cut](const httplib::Request &req, httplib::Response &) {
        tlsMultipartContentType.clear();
        if (req.is_multipart_form_data()) {
            auto &headers = const_cast<httplib::Request &>(req).headers;
            const auto it = headers.find("Content-Type");
            tlsMultipartContentType = it->second;
            it->second = "application/octet-stream";
        }
        if (cut(req)) {
            tlsMultipartContentType.clear();
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const std::string any = ".*";
    server->Get(any, handler);
    server->Post(any, handler);
    server->Put(any, handler);
    server->Patch(any, handler);
    server->Delete(any, handler);
    server->Options(any, handler);
    return server;
}

}  // namespace

int FakeSite::start(int port)
{
    stop();
    const auto handler = [this](const httplib::Request &req, httplib::Response &res) { d->serve(req, res); };
    const auto cut = [this](const httplib::Request &req) { return d->cutWhileReceiving(*this, req); };
    std::vector<std::unique_ptr<httplib::Server>> servers;
    int bound = -1;
    // A free port of 127.0.0.1 may be taken on ::1; a few tries find one free on both. A
    // machine without IPv6 loopback keeps the site on 127.0.0.1 alone.
    for (int attempt = 0; attempt < 8 && servers.size() < 2; ++attempt) {
        servers.clear();
        servers.push_back(makeServer(handler, cut));
        if (port == 0)
            bound = servers[0]->bind_to_any_port("127.0.0.1");
        else
            bound = servers[0]->bind_to_port("127.0.0.1", port) ? port : -1;
        if (bound <= 0)
            return -1;
        servers.push_back(makeServer(handler, cut));
        if (!servers[1]->bind_to_port("::1", bound)) {
            servers.pop_back();
            if (port != 0)
                break;
        }
    }

    {
        std::lock_guard lock(d->mutex);
        d->stopping = false;
    }
    for (auto &server : servers) {
        httplib::Server *raw = server.get();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([raw, ended] {
            // Blocked here, inherited by the library's worker threads.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            raw->listen_after_bind();
            *ended = true;
        });
        // stop() only takes effect once the accept loop runs; the bound socket already queues
        // connections, so this wait is short and nothing is lost meanwhile.
        while (!raw->is_running() && !*ended)
            std::this_thread::yield();
        d->listeners.push_back({std::move(server), std::move(thread)});
    }
    d->port = bound;
    return bound;
}

void FakeSite::stop()
{
    if (d->listeners.empty())
        return;
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    for (auto &listener : d->listeners)
        listener.server->stop();
    // Idle keep-alive connections would otherwise hold their threads for the keep-alive time.
    ConnectionCloser::closeAllOnPort(d->port);
    for (auto &listener : d->listeners)
        if (listener.thread.joinable())
            listener.thread.join();
    d->listeners.clear();
}

int FakeSite::port() const
{
    return d->port;
}

std::string FakeSite::url(const std::string &host) const
{
    return "http://" + host + ":" + std::to_string(d->port);
}

bool FakeSite::isCloud() const
{
    return d->options.cloud;
}

const std::string &FakeSite::dataDir() const
{
    return d->dataDir;
}

void FakeSite::route(const std::string &method, const std::string &path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->routes[{method, path}] = std::move(handler);
}

void FakeSite::route(const std::string &method, const std::string &path, SiteHandler handler)
{
    route(method, path,
          Handler([this, handler = std::move(handler)](const RecordedRequest &r) { return handler(*this, r); }));
}

void FakeSite::routePrefix(const std::string &method, const std::string &prefix, SiteHandler handler)
{
    routePrefix(method, prefix,
                Handler([this, handler = std::move(handler)](const RecordedRequest &r) { return handler(*this, r); }));
}

void FakeSite::routePrefix(const std::string &method, const std::string &prefix, Handler handler)
{
    std::lock_guard lock(d->mutex);
    for (PrefixRoute &existing : d->prefixRoutes) {
        if (existing.method == method && existing.prefix == prefix) {
            existing.handler = std::move(handler);
            return;
        }
    }
    d->prefixRoutes.push_back({method, prefix, std::move(handler)});
}

void FakeSite::script(const std::string &method, const std::string &path, Reply reply, int times)
{
    if (times == 0)
        return;
    std::lock_guard lock(d->mutex);
    d->scripts[{method, path}].push_back({std::move(reply), times < 0 ? -1 : times});
}

void FakeSite::clearScripts()
{
    std::lock_guard lock(d->mutex);
    d->scripts.clear();
}

int FakeSite::scriptsLeft() const
{
    std::lock_guard lock(d->mutex);
    int left = 0;
    for (const auto &[key, queue] : d->scripts) {
        for (const Script &script : queue)
            left += std::max(script.remaining, 0);
    }
    return left;
}

void FakeSite::setAnswerDelay(int ms)
{
    std::lock_guard lock(d->mutex);
    d->answerDelayMs = std::max(ms, 0);
}

int FakeSite::answerDelay() const
{
    std::lock_guard lock(d->mutex);
    return d->answerDelayMs;
}

void FakeSite::hold(const std::string &method, const std::string &path)
{
    std::lock_guard lock(d->mutex);
    d->holds.insert({method, path});
}

void FakeSite::release(const std::string &method, const std::string &path)
{
    {
        std::lock_guard lock(d->mutex);
        d->holds.erase({method, path});
    }
    d->wake.notify_all();
}

void FakeSite::holdUnapplied(const std::string &method, const std::string &path)
{
    std::lock_guard lock(d->mutex);
    d->unappliedHolds.insert({method, path});
}

void FakeSite::releaseUnapplied(const std::string &method, const std::string &path)
{
    {
        std::lock_guard lock(d->mutex);
        d->unappliedHolds.erase({method, path});
    }
    d->wake.notify_all();
}

int FakeSite::heldAnswers(const std::string &method, const std::string &path) const
{
    std::lock_guard lock(d->mutex);
    const auto it = d->waitingOnHold.find({method, path});
    return it == d->waitingOnHold.end() ? 0 : it->second;
}

void FakeSite::watchAnswers(const std::string &method, const std::string &path, AnswerWatcher watcher)
{
    std::lock_guard lock(d->mutex);
    d->watchers[{method, path}].push_back(std::move(watcher));
}

void FakeSite::addUser(const std::string &user, const std::string &password)
{
    std::lock_guard lock(d->mutex);
    d->users[user] = password;
}

bool FakeSite::hasUser(const std::string &user) const
{
    std::lock_guard lock(d->mutex);
    return d->users.count(user) > 0;
}

bool FakeSite::checkPassword(const std::string &user, const std::string &password) const
{
    std::lock_guard lock(d->mutex);
    const auto it = d->users.find(user);
    return it != d->users.end() && it->second == password;
}

std::string FakeSite::createSession(const std::string &user)
{
    const std::string token = newSessionToken();
    std::lock_guard lock(d->mutex);
    d->sessions[token] = user;
    return token;
}

bool FakeSite::hasSession(const RecordedRequest &request) const
{
    return !sessionUser(request).empty();
}

std::string FakeSite::sessionUser(const RecordedRequest &request) const
{
    std::lock_guard lock(d->mutex);
    return d->sessionUserLocked(request);
}

void FakeSite::endSessions()
{
    std::lock_guard lock(d->mutex);
    d->sessions.clear();
}

void FakeSite::signInPageWithoutSession(const std::string &pathPrefix)
{
    std::lock_guard lock(d->mutex);
    d->signInPagePrefixes.push_back(pathPrefix);
}

void FakeSite::requireSession(const std::string &pathPrefix)
{
    std::lock_guard lock(d->mutex);
    d->protectedPrefixes.push_back(pathPrefix);
}

void FakeSite::addAdministrator(const std::string &user)
{
    std::lock_guard lock(d->mutex);
    d->administrators.insert(user);
}

std::vector<RecordedRequest> FakeSite::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->recorded;
}

std::vector<RecordedRequest> FakeSite::requestsTo(std::string_view decodedPath) const
{
    std::lock_guard lock(d->mutex);
    std::vector<RecordedRequest> matching;
    for (const RecordedRequest &request : d->recorded) {
        if (request.decodedPath() == decodedPath)
            matching.push_back(request);
    }
    return matching;
}

std::vector<RecordedRequest> FakeSite::refusedRequests() const
{
    std::lock_guard lock(d->mutex);
    std::vector<RecordedRequest> refused;
    for (const RecordedRequest &request : d->recorded) {
        if (!request.refusal.empty())
            refused.push_back(request);
    }
    return refused;
}

void FakeSite::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->recorded.clear();
}

std::string FakeSite::data(std::string_view name) const
{
    const std::string file = std::string(name) + ".json";
    if (d->options.cloud) {
        std::string cloud = readFile(d->dataDir + "/cloud/" + file);
        if (!cloud.empty())
            return cloud;
    }
    return readFile(d->dataDir + "/" + file);
}

std::string FakeSite::dataFor(std::string_view name, const RecordedRequest &request) const
{
    std::string text = data(name);
    const std::string placeholder = "{{baseUrl}}";
    // The Host header is the client's text: escaped, it cannot break the JSON it lands in.
    const std::string base = jsonEscaped(baseUrlOf(request));
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + base.size()))
        text.replace(at, placeholder.size(), base);
    return text;
}

std::string FakeSite::baseUrlOf(const RecordedRequest &request) const
{
    const std::string host = request.header("Host");
    return host.empty() ? url() : "http://" + host;
}

}  // namespace testsite
