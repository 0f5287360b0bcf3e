/*
 * Keeps the mapping from case to name, text keys and weight in one constant table, which the
 * accessors search from the top. Going back from a name searches the same rows, so rawValue() and
 * fromRawValue() undo each other as long as the names stay unique. Equality and hashing in the
 * header also go by these names, so two rows with one name would make their cases equal.
 */
#include "session/EmptyStateApp.h"

namespace {

struct Row {
    EmptyStateApp::Case value;
    const char16_t *name;
    const char16_t *title;   // nullptr: no title
    const char16_t *detail;  // nullptr: no detail key
    bool bold;
};

// In case order; the text values are the names of the cases.
constexpr Row kEmptyStateAppRows[] = {
    {EmptyStateApp::noInternet, u"noInternet", u"noConnectionTitle", u"unableToConnect", false},
    {EmptyStateApp::Authorization, u"Authorization", u"authorizationTitle", u"unAuthorizedError", false},
    {EmptyStateApp::customerRequestsError, u"customerRequestsError", u"permissionTitle", u"customerRequestsError", false},
    {EmptyStateApp::addOnIsNotInstalled, u"addOnIsNotInstalled", u"addOnIsNotInstalledTitle", u"addOnIsNotInstalled", true},
    {EmptyStateApp::noNotifications, u"noNotifications", u"noNotificationTitle", u"noNotification", true},
    {EmptyStateApp::noPortals, u"noPortals", u"noPortalsFound", u"fieldNotFound", true},
    {EmptyStateApp::noRequests, u"noRequests", u"requestNotFound", u"requestNotFound", true},
    {EmptyStateApp::internalServerError, u"internalServerError", u"internalServerError", u"internalServerError", true},
    {EmptyStateApp::noDetails, u"noDetails", u"nodetails", u"nodetails", true},
    {EmptyStateApp::otherIssue, u"otherIssue", nullptr, nullptr, false},
    {EmptyStateApp::timeOut, u"timeOut", u"connectionTimedOut", u"connectionTimedOut", false},
    {EmptyStateApp::nonFeedData, u"nonFeedData", u"nonFeed", nullptr, false},
    {EmptyStateApp::noRequestType, u"noRequestType", u"noRequestTypes", u"noRequestTypes", true},
};

// All thirteen cases have a row, so the last return serves only a value outside the enum. A case
// added without a row would take on noInternet's name and texts and compare equal to it.
const Row &rowOf(EmptyStateApp::Case value)
{
    for (const Row &row : kEmptyStateAppRows)
        if (row.value == value)
            return row;
    return kEmptyStateAppRows[0];
}

std::optional<QString> emptyStateAppText(const char16_t *key)
{
    // Keeps "no such text" apart from an empty key, which a caller would still look up.
    if (!key)
        return std::nullopt;
    return QString::fromUtf16(key);
}

} // namespace

QString EmptyStateApp::rawValue() const { return QString::fromUtf16(rowOf(value_).name); }

std::optional<EmptyStateApp> EmptyStateApp::fromRawValue(const QString &rawValue)
{
    // Matches the name column only: "noRequests" is found, while its title key "requestNotFound"
    // is not.
    for (const Row &row : kEmptyStateAppRows)
        if (rawValue == QString::fromUtf16(row.name))
            return EmptyStateApp(row.value);
    return std::nullopt;
}

QList<EmptyStateApp> EmptyStateApp::allCases()
{
    QList<EmptyStateApp> all;
    for (const Row &row : kEmptyStateAppRows)
        all.append(EmptyStateApp(row.value));
    return all;
}

std::optional<QString> EmptyStateApp::titleKey() const { return emptyStateAppText(rowOf(value_).title); }
std::optional<QString> EmptyStateApp::detailKey() const { return emptyStateAppText(rowOf(value_).detail); }
bool EmptyStateApp::detailIsBold() const { return rowOf(value_).bold; }
