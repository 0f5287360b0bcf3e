/*
 * Decides what kind of site the app talks to and which REST paths suit it, and gathers helpers for
 * requests, error logging and alerts. The site address and version come from the UserInfo record
 * in entityInfo. versionKey() cuts the stored version down to its number and compareVersions()
 * ranks it, which together pick between older and newer server paths. Failed requests can be
 * written to the log file through logResponseError().
 */
#include "site/Common.h"

#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/UserDetails.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "site/LogFile.h"
#include "platform/core/AppSettings.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/Services.h"
#include "platform/core/UrlBuilder.h"
#include "platform/core/UserDefaults.h"
#include "site/CookieStore.h"
#include "site/RestApi.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>
#include <QStringDecoder>

// The store is a local that ends with the constructor; the record stays reachable through
// entityInfo. The other constructor takes the caller's store instead.
Common::Common()
{
    CoreDataStack store;
    entityInfo = store.fetchOrCreate<UserInfo>();
}

Common::Common(CoreDataStack &store) : entityInfo(store.fetchOrCreate<UserInfo>()) {}

// Turns settled results into a fixed number of value and error pairs, each at the position of its
// result. A failure becomes an empty JSON array plus its error, so a reader can go over the value
// without testing first.
void Common::splitResolvedResults(const QList<platform::Settled<platform::Json, HttpErrorHandler>> &results,
                                  const SplitCompletion &completion)
{
    ResolvedPairs pairs;
    // Surplus results are ignored, and with too few the remaining pairs keep their initial state.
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

namespace {

Q_LOGGING_CATEGORY(lcAppPush, "kelvaron.app.push")

// A run of digits starting at i, its leading zeros skipped, so runs compare by value
// (longer run of significant digits first, then digit by digit) without any overflow.
QStringView digitRun(const QString &text, qsizetype &i)
{
    const qsizetype start = i;
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128)
        ++i;
    // i already stands behind the whole run, zeros included, so the caller goes on after it. "007"
    // gives "7", and "000" gives "0" because the last digit is kept.
    QStringView run = QStringView(text).mid(start, i - start);
    while (run.size() > 1 && run.front() == u'0')
        run = run.mid(1);
    return run;
}

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

} // namespace

// Without settings the suffix is empty and the answer is false, so the site is treated as a
// server. The match respects case.
bool Common::isCloudSite(const QString &address)
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    const QString suffix = settings ? settings->cloudDomainSuffix() : QString();
    // Every text contains the empty one: without a suffix there are no cloud sites.
    return !suffix.isEmpty() && address.contains(suffix, Qt::CaseSensitive);
}

// Takes the part before the first dash: "3.5.3-REL-1" gives "3.5.3". Empty pieces are skipped, so
// an empty text or one made of dashes gives nothing.
std::optional<QString> Common::versionKey(const std::optional<QString> &version)
{
    if (!version)
        return std::nullopt;
    const QStringList pieces = version->split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first();
}

// Returns -1, 0 or 1. Digit runs compare as numbers and other characters by their code, so "3.10"
// ranks above "3.9": after the equal "3." the run "10" is longer than "9".
int Common::compareVersions(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a.at(i)) && isAsciiDigit(b.at(j))) {
            const QStringView x = digitRun(a, i);
            const QStringView y = digitRun(b, j);
            // With leading zeros gone, the longer run is the larger number; runs of equal length
            // can then be compared as text.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            const int order = x.compare(y);
            if (order != 0)
                return order < 0 ? -1 : 1;
            // digitRun() has moved both positions past their runs, so the single step at the end
            // of the loop must not be taken as well.
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i).unicode() < b.at(j).unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up and all before was equal, so the longer one ranks higher: "4.0" comes
    // before "4.0.0".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

// Picks one of three user search paths. The portal matters on a cloud site alone, where it is
// percent-encoded to stay a single path segment.
QString Common::userSearchPath(const QString &url, const QString &portalId) const
{
    if (isCloudSite(url))
        return QStringLiteral("/rest/servicedesk/1/customer/portal/")
               + QString::fromLatin1(platform::PercentEncoding::component(portalId)) + QStringLiteral("/user-search");
    const std::optional<QString> key = versionKey(entityInfo ? entityInfo->jira_version : std::nullopt);
    // 3.5.3 itself still takes the older path, while "3.5.10" takes the newer one because 10
    // exceeds 3. An unknown version is treated as newer.
    if (key && compareVersions(*key, QStringLiteral("3.5.3")) <= 0)
        return QStringLiteral("/servicedesk/customershim/rest/servicedesk/1/user-search");
    return QStringLiteral("/rest/servicedesk/1/customer/user-search");
}

bool Common::isCloudOrNewerThan400() const
{
    if (!entityInfo)
        return false;
    if (entityInfo->url && isCloudSite(*entityInfo->url))
        return true;
    const std::optional<QString> key = versionKey(entityInfo->jira_version);
    // Strictly newer: "4.0.0" gives false and "4.0.1" gives true. An unknown version gives false,
    // unlike in userSearchPath(), where it takes the newer path.
    return key && compareVersions(*key, QStringLiteral("4.0.0")) > 0;
}

// Fetches the edit configuration of a request type and reports it twice over: through the returned
// promise and, if given, through completion, which receives the JSON or nothing on failure.
platform::Promise<platform::Json, HttpErrorHandler> Common::getRequestEditConfig(QObject *context,
                                                                                 const QString &projectId,
                                                                                 const QString &requestTypeId,
                                                                                 EditConfigCompletion completion) const
{
    using Promise = platform::Promise<platform::Json, HttpErrorHandler>;
    const QString site = entityInfo && entityInfo->url ? *entityInfo->url : QString();
    // This joined text is for the log; the request's own URL is built below from separate
    // segments.
    const QString address = site + QStringLiteral("/rest/jsdutils/1.0/request-edit-config/") + projectId + u'/'
                            + requestTypeId;
    if (site.isEmpty()) {
        // Only a signed-in user asks, and a signed-in user always has a site.
        const HttpErrorHandler error =
            HttpErrorHandler::fromOtherError(QVariant(), QStringLiteral("No site address is stored"));
        logResponseError(LogValue(address), error);
        // Queued, so the completion runs from the event loop after this method has returned, and
        // the caller does not get called back in the middle of its own call.
        if (completion && context)
            QMetaObject::invokeMethod(context, [completion] { completion(std::nullopt); }, Qt::QueuedConnection);
        return Promise::rejected(error);
    }

    RestCall call(context, "GET",
                  platform::UrlBuilder(site)
                      .segments({QStringLiteral("rest"), QStringLiteral("jsdutils"), QStringLiteral("1.0"),
                                 QStringLiteral("request-edit-config"), projectId, requestTypeId})
                      .build());
    call.log(QStringLiteral("getEdit request Rest API :"), LogValue(address));
    call.successLogsAnswer = true;
    Promise answer = RestApi::json(call);
    if (completion) {
        // The completion is the promise's own handler, so it runs under the same context.
        answer.done(context, [completion](const platform::Json &json) { completion(json); })
            .catchError(context, [completion](const HttpErrorHandler &) { completion(std::nullopt); });
    }
    return answer;
}

// An error takes precedence: even if a token came with it, the stored one stays untouched. Without
// an error, an absent token likewise leaves the stored one in place.
void Common::savePushToken(const std::optional<QString> &token, const std::optional<QString> &error)
{
    if (error) {
        qCWarning(lcAppPush).noquote() << "Error fetching remote instance ID:" << *error;
        return;
    }
    platform::UserDefaults *defaults = platform::Services::current().defaults;
    if (token && defaults)
        defaults->setString(QStringLiteral("token"), *token);
}

// Writes one failed request as a series of log lines, opening and closing with its address so that
// the block can be recognised. The parts in between appear if the error carries them or the caller
// passes them.
void Common::logResponseError(const LogValue &url, const HttpErrorHandler &error, const std::optional<LogValue> &header,
                              const std::optional<LogValue> &parameters)
{
    LogFile &log = LogFile::shared();
    const LogValue level(Bundle::localized(QStringLiteral("error")));
    log.log(level, LogValue(QStringLiteral("======> Response Error :")), url);
    if (error.statusCode)
        log.log(level, LogValue(QStringLiteral("======> Response Error StatusCode :")), LogValue(*error.statusCode));
    if (error.httpErrorMassage)
        log.log(level, LogValue(QStringLiteral("======> Response Error httpErrorMassage :")),
                LogValue(*error.httpErrorMassage));
    if (error.errorRecieved.isValid()) {
        // A failure of the HTTP layer is logged in its own form; other errors are logged as the
        // plain variant.
        const std::optional<platform::HttpFailure> failure = error.httpFailure();
        log.log(level, LogValue(QStringLiteral("======> Response Error errorRecieved :")),
                failure ? LogValue(*failure) : LogValue(error.errorRecieved));
    }
    // Passing header switches this line on; what is written are the headers of the response, or
    // "nil" if the error has none.
    if (header) {
        const QString headers = error.responseHeader ? LogValue(*error.responseHeader).optionalForm() : QStringLiteral("nil");
        log.log(level, LogValue(QStringLiteral("======> Response Error Header :")), LogValue(headers));
    }
    if (parameters)
        log.log(level, LogValue(QStringLiteral("======> Response Error Parameters :")), *parameters);
    if (error.json) {
        // A long body is cut: what it is shows in its first kilobytes, and the log stays mailable.
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The decoding tests whether the body is valid UTF-8, and binary content is left out. The
        // logged excerpt is made from the raw bytes.
        const QString text = decoder.decode(*error.json);
        if (!decoder.hasError() && !text.isNull())
            log.log(level, LogValue(QStringLiteral("======> Response Error Message :")),
                    LogValue(LogValue::bodyExcerpt(*error.json)));
    }
    log.log(level, LogValue(QStringLiteral("Request Rest API :")), url);
}

// Builds the help alert for a mistyped address and returns it without presenting it; that is left
// to the caller.
platform::AlertController *Common::wrongUrlAlert()
{
    QTextCharFormat plain;
    plain.setForeground(QColor(Qt::black));
    QFont font = plain.font();
    font.setPointSizeF(14);
    plain.setFont(font);
    // Copied after the font is set, so the examples share the size of the plain text and differ in
    // colour alone.
    QTextCharFormat example = plain;
    example.setForeground(QColor::fromRgbF(0.08f, 0.46f, 1.0f, 1.0f));
    QList<platform::AlertController::TextRun> runs;
    for (int part = 1; part <= 9; ++part) {
        // The message is cut into nine texts, "wrongUrl" and "wrongUrl2" to "wrongUrl9". Odd parts
        // are plain and even parts are coloured as examples, so translations must keep this
        // alternation.
        const QString key = part == 1 ? QStringLiteral("wrongUrl") : QStringLiteral("wrongUrl%1").arg(part);
        runs.append({Bundle::localizedString(key), part % 2 == 1 ? plain : example});
    }
    auto *alert = new platform::AlertController(Bundle::localizedString(QStringLiteral("help")), QString());
    alert->setAttributedMessage(runs);
    alert->addAction(Bundle::localizedString(QStringLiteral("ok")));
    return alert;
}
