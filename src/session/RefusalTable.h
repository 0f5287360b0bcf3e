#pragma once

#include <array>

// Where a 401 or a 403 leads: the one table of it. An ended session is told only by a call
// that carried the session; a sign-in, sign-up or reset that is refused shows the refusal
// and stays on its screen, whatever the body is. A call that got no whole answer never
// reaches this table (HttpErrorHandler::outcomeUnknown).
class RefusalTable {
public:
    // What the refusal's body is to the message rule.
    enum class Body {
        None,     // no body, or an empty one
        Message,  // a JSON object or array: the site's own message
        Other,    // anything else: an HTML page (a proxy, an XSRF check), a bare JSON value
    };
    enum class Leads {
        SignInAgain,  // the silent re-login, then the caller's retry
        SiteMessage,  // an alert with the site's own message
        Refused,      // the refusal without a message of the site's: an alert, or a page on a list
    };
    struct Row {
        int status;
        bool withSession;
        Body body;
        Leads leads;
    };

    RefusalTable() = delete;

    static const std::array<Row, 12> &rows();
    // The row's outcome; nothing but 401 and 403 is in the table (Refused then).
    static Leads lead(int status, bool withSession, Body body);
};
