#pragma once

#include "platform/core/HttpTypes.h"
#include "platform/core/Json.h"
#include "platform/core/Promise.h"
#include "site/Common.h"
#include "site/CookieStore.h"
#include "site/JudgedAnswer.h"
#include "site/LogValue.h"
#include "site/RestCall.h"
#include "site/RestPromise.h"
#include "site/UserInfo.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class HtmlDocument;
}

// The one way the app calls the site. A client states a RestCall and hands it to the
// operation of its answer rule; this class owns the rest of the call's life:
//   - the saved cookies go back into the jar (a cookie the site replaced since stays),
//   - the INFO entry (logMessage, logValue) is written before sending,
//   - the status is checked (2xx unless the request says otherwise) and the answer rule
//     applied; the answer's size is bounded by the HTTP client,
//   - a success writes its INFO entry and settles the promise, a failure is filled into an
//     HttpErrorHandler, written once as a failure group and rejects it,
//   - cookies the answer set are saved as the call's cookie rule says.
// Every promise settles: a call without a live context rejects at once, and one whose
// context goes while it runs rejects then. Handlers the caller chains run only while their
// own context lives.
class RestApi {
public:
    using Failure = HttpErrorHandler;
    template <typename T>
    using Answer = platform::Promise<T, HttpErrorHandler>;
    using PageReader = std::function<std::optional<platform::Json>(const platform::HtmlDocument &)>;

    RestApi();
    virtual ~RestApi() = default;
    RestApi(const RestApi &) = default;
    RestApi &operator=(const RestApi &) = default;

    std::shared_ptr<UserInfo> entityInfo;
    ::CookieStore cookies;
    Common common;

    // The stored site address, empty when there is none.
    QString siteAddress() const;

    // A 2xx answer whose body is JSON.
    static RestPromise json(const RestCall &call);
    // An answer whose body is JSON, with its status and cookies: of any status unless the
    // request names the ones it accepts.
    static Answer<JudgedAnswer> judgedJson(RestCall call);
    // The bytes of a 2xx answer, whatever they are.
    static Answer<QByteArray> bytes(const RestCall &call);
    // A 2xx answer that is an HTML page, read by reader; a page reader can refuse with nothing.
    static RestPromise page(const RestCall &call, PageReader reader);
    // A 2xx answer streamed into filePath, which appears only once the whole answer is
    // there; the path comes back. A web page where the address names no page is refused:
    // the site's sign-in form (after a redirect, or said by its header) as an ended session
    // (status 401) when the call carried the session, any other page as an answer of the
    // wrong type.
    static Answer<QString> download(const RestCall &call, const QString &filePath);
    // The call of the page that starts at start (0: the first, asked without "start").
    using PageCall = std::function<RestCall(int start)>;
    // What a read whose list is not whole gives: a later page failed, or the site named no
    // last page within kMaxPages pages.
    enum class PagesCut {
        Fail,      // the read fails: a caller that judges the list by all its rows
        KeepRead,  // the pages read, with "isLastPage" false
    };
    static constexpr int kMaxPages = 200;
    // A JSON list the site pages ("isLastPage", then "start" from the rows read), read to its
    // end: the first page's answer holding every page's "values", with "isLastPage" true. A
    // site that does not page (no "isLastPage" on its first answer) gives that answer as is.
    // A first page that fails fails the read whatever cut says.
    static RestPromise allPages(PageCall callAt, PagesCut cut = PagesCut::Fail);
    // Whether a file's path or address names a web page (.html, .htm, .xhtml).
    static bool namesAWebPage(const QString &path);

    // A request with no body, for method and url.
    static platform::HttpRequest request(const QByteArray &method, const QUrl &url);
    // A failure of the HTTP client as the app's failure value (localised).
    static HttpErrorHandler failureValue(const platform::HttpFailure &failure);
    // A failure found before anything was sent, written as a failure group.
    static HttpErrorHandler refuse(const RestCall &call, const QString &why);
    static void logInfo(const QString &message, const LogValue &value);

private:
    static RestPromise pagesFrom(const PageCall &callAt, PagesCut cut, int start, const platform::Json &firstPage,
                                 const platform::Json &readSoFar, int pagesRead);
};
