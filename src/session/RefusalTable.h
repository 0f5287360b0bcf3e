#pragma once

#include "site/HttpErrorHandler.h"

#include <array>

// Where a 401 or a 403 leads: the one table of it, by who the call went to. An ended session
// is told only by a call that carried the site's session; a sign-in, sign-up or reset that
// is refused shows the refusal and stays on its screen, whatever the body is; a service that
// refuses its own token has failed as that service, and the site's session stays as it is.
// A call that got no whole answer never reaches this table (HttpErrorHandler::outcomeUnknown).
class RefusalTable {
public:
    using SentTo = HttpErrorHandler::SentTo;
    // What the refusal's body is to the message rule.
    enum class Body {
        None,     // no body, or an empty one
        Message,  // a JSON object or array: the answer's own message
        Other,    // anything else: an HTML page (a proxy, an XSRF check), a bare JSON value
    };
    enum class Leads {
        SignInAgain,    // the silent re-login, then the caller's retry
        SiteMessage,    // an alert with the answer's own message
        Refused,        // the refusal without a message of the site's: an alert, or a page on a list
        ServiceFailed,  // the service's failure, shown as its server fault is
    };
    struct Row {
        int status;
        SentTo sentTo;
        Body body;
        Leads leads;
    };

    RefusalTable() = delete;

    static const std::array<Row, 18> &rows();
    // The row's outcome; nothing but 401 and 403 is in the table (Refused then).
    static Leads lead(int status, SentTo sentTo, Body body);
};
