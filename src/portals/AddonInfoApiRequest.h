#pragma once

#include "site/RestApi.h"

// What the companion plugin of a server site says about itself ("apiVersion"), asked at
// site + "/plugins/servlet/tulmec/AddonInfo".
class AddonInfoApiRequest : public RestApi {
public:
    // Cloud sites have no plugin: an empty object at once, nothing sent. The request goes
    // out on an empty cookie jar of its own: it carries none of the session's cookies and
    // the session keeps nothing from its answer. Only a 2xx JSON answer is information;
    // anything else rejects.
    RestPromise getAddonInfo(QObject *context) const;
};
