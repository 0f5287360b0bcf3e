#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace testsite {

class FakeSite;
struct RecordedRequest;
struct Reply;

// The companion component that sends a customer's push notifications, in its two places:
// the server plugin under kServletPrefix, which answers only within a session of the site,
// and the maker's hosted service for cloud sites under kServicePrefix (a client's setting
// companionBaseURL is the site's url() + kServicePrefix), which needs the site it is asked
// about in "cloudBaseUrl" and ignores cookies. Under either:
//   POST /Customer?userKey=&deviceType=&token=      registers the token for the user
//   POST /CustomerLogout?userKey=&deviceType=&token= withdraws it
//   GET  /NotificationsHistory?userKey=&limit=&offset= the page of the user's history
// Missing values answer 400 {"error": ...}. Each FakeSite has one, set up by its constructor.
class CompanionRoutes {
public:
    static constexpr const char *kServletPrefix = "/plugins/servlet/tulmec";
    static constexpr const char *kServicePrefix = "/companion";

    explicit CompanionRoutes(FakeSite &site);

    // The user's whole history, a JSON array (newest first, as the tab shows it); pages are
    // cut from it. A user without one has the history of the sample data
    // (tulmec/history-<user key>.json), else an empty one.
    void setHistory(const std::string &userKey, const std::string &jsonArray);
    // The tokens registered for the user now.
    std::set<std::string> tokensOf(const std::string &userKey) const;

private:
    Reply registration(const RecordedRequest &request, bool cloud, bool registering);
    Reply history(const RecordedRequest &request, bool cloud) const;

    FakeSite &site_;
    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::string>> tokens_;
    std::map<std::string, std::string> history_;
};

}  // namespace testsite
