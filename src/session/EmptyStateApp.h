#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// Which page a list shows in place of its rows. Each case carries its name as its text value
// (spelled exactly, case-sensitive) and the string-table keys of its title and detail.
class EmptyStateApp {
public:
    enum Case {
        noInternet,
        Authorization,
        customerRequestsError,
        addOnIsNotInstalled,
        noNotifications,
        noPortals,
        noRequests,
        internalServerError,
        noDetails,
        otherIssue,
        timeOut,
        nonFeedData,
        noRequestType,
    };

    constexpr EmptyStateApp(Case value) : value_(value) {}

    Case value() const { return value_; }
    QString rawValue() const;
    // Exactly the names above; anything else (another capitalisation, empty text) is none.
    static std::optional<EmptyStateApp> fromRawValue(const QString &rawValue);
    static QList<EmptyStateApp> allCases();

    // The keys of the page's texts; none where the page has no such text. otherIssue has
    // neither: its detail is the screen's own text.
    std::optional<QString> titleKey() const;
    std::optional<QString> detailKey() const;
    // Whether the detail is set in the bold face rather than the regular one.
    bool detailIsBold() const;

    friend bool operator==(EmptyStateApp a, EmptyStateApp b) { return a.rawValue() == b.rawValue(); }
    friend bool operator!=(EmptyStateApp a, EmptyStateApp b) { return !(a == b); }
    friend size_t qHash(EmptyStateApp app, size_t seed = 0) { return qHash(app.rawValue(), seed); }

private:
    Case value_;
};
