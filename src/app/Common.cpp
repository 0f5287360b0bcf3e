/*
 * Gives each Common its stored user record, and fits join outcomes of varying number into a fixed
 * array.
 */
#include "app/Common.h"

#include "app/CoreDataStack.h"

Common::Common()
{
    CoreDataStack store;
    entityInfo = store.fetchOrCreate<UserInfo>();
}

Common::Common(CoreDataStack &store) : entityInfo(store.fetchOrCreate<UserInfo>()) {}

void Common::splitResolvedResults(const QList<platform::Settled<platform::Json, HttpErrorHandler>> &results,
                                  const SplitCompletion &completion)
{
    ResolvedPairs pairs;
    // Keeps both indexes in range: three results leave pairs 3 and 4 at their defaults, and seven
    // lose their last two.
    const qsizetype count = std::min<qsizetype>(results.size(), qsizetype(pairs.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const auto &result = results.at(i);
        if (result.value)
            pairs[i] = {*result.value, std::nullopt};
        else if (result.error)
            pairs[i] = {platform::Json::array(), *result.error};
    }
    if (completion)
        completion(pairs);
}
