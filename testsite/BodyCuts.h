#pragma once

#include <string>

namespace testsite {

class FakeSite;

// Requests whose connection the site closes as soon as their head has arrived, while the
// body is still on its way (a connection dropped halfway through a file): nothing is
// answered, and the request is recorded without its body.
class BodyCuts {
public:
    // The next times requests to method and decoded path are cut.
    static void cutNext(const FakeSite &site, const std::string &method, const std::string &path, int times = 1);
    // Whether this request is to be cut; counts it when it is. The site asks before it reads
    // a body.
    static bool take(const FakeSite &site, const std::string &method, const std::string &path);
    // A site that goes forgets its cuts.
    static void forget(const FakeSite &site);
};

}  // namespace testsite
