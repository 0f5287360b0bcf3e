#include "BodyCuts.h"

#include <map>
#include <mutex>
#include <utility>

namespace testsite {

namespace {

// The site's threads ask, the test's thread sets: each site's cuts stay apart.
std::mutex gBodyCutsMutex;
std::map<const FakeSite *, std::map<std::pair<std::string, std::string>, int>> gCuts;

}  // namespace

void BodyCuts::cutNext(const FakeSite &site, const std::string &method, const std::string &path, int times)
{
    std::lock_guard lock(gBodyCutsMutex);
    gCuts[&site][{method, path}] += times;
}

bool BodyCuts::take(const FakeSite &site, const std::string &method, const std::string &path)
{
    std::lock_guard lock(gBodyCutsMutex);
    const auto found = gCuts.find(&site);
    if (found == gCuts.end())
        return false;
    const auto cut = found->second.find({method, path});
    if (cut == found->second.end() || cut->second <= 0)
        return false;
    if (--cut->second == 0)
        found->second.erase(cut);
    return true;
}

void BodyCuts::forget(const FakeSite &site)
{
    std::lock_guard lock(gBodyCutsMutex);
    gCuts.erase(&site);
}

}  // namespace testsite
