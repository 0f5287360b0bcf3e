/*
 * Keeps a list of JSON rows for each site object in one map guarded by a mutex; readers get
 * copies, so they walk them without holding the lock.
 */
#include "CreatedRequests.h"

#include <map>
#include <mutex>

namespace testsite {

namespace {

// The routes run on the site's threads; the rows are kept apart per site.
std::mutex gCreatedRequestsMutex;
std::map<const FakeSite *, std::vector<CreatedRequests::Json>> gRows;

}  // namespace

void CreatedRequests::reset(const FakeSite &site)
{
    std::lock_guard lock(gCreatedRequestsMutex);
    gRows.erase(&site);
}

void CreatedRequests::add(const FakeSite &site, Json row)
{
    std::lock_guard lock(gCreatedRequestsMutex);
    std::vector<Json> &rows = gRows[&site];
    const std::string key = row.value("key", "");
    // Removing the old row first leaves one row per key: adding A, B, then A again gives A, B.
    std::erase_if(rows, [&](const Json &old) { return old.value("key", "") == key; });
    rows.insert(rows.begin(), std::move(row));
}

std::vector<CreatedRequests::Json> CreatedRequests::of(const FakeSite &site)
{
    std::lock_guard lock(gCreatedRequestsMutex);
    const auto found = gRows.find(&site);
    return found == gRows.end() ? std::vector<Json>() : found->second;
}

CreatedRequests::Json CreatedRequests::find(const FakeSite &site, const std::string &key)
{
    // The lock is taken inside of(); holding the non-recursive mutex here as well would deadlock.
    for (const Json &row : of(site))
        if (row.value("key", "") == key)
            return row;
    return nullptr;
}

}  // namespace testsite
