#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

class HttpClient;

// Asks whether a newer version of the app is offered. The offer is a small JSON document
// at an address of the app settings ("updateCheckURL"):
//   {"version": "1.4.0", "releaseNotes": "...", "productName": "Kelvaron",
//    "pageURL": "https://example.com/kelvaron/download"}
// With no address, an unreadable document or no newer version the answer is "no update".
// Versions compare by their dot-separated numbers ("1.10" is newer than "1.9"); a version
// that is not such numbers is never newer. Only http(s) page addresses are offered.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool updateAvailable = false;
        QString version;
        std::optional<QString> releaseNotes;
    };
    using Completion = std::function<void(const Result &)>;

    UpdateChecker(HttpClient &http, QString documentAddress, QString currentVersion, QObject *parent = nullptr);

    // Calls completion once, on the main thread, while context lives.
    void checkForUpdates(QObject *context, Completion completion);
    int checksStarted() const { return checks_; }

    // Known after a check that found an offer.
    std::optional<QString> productName() const { return productName_; }
    QUrl storePageURL() const { return pageUrl_; }
    QString currentVersion() const { return current_; }

    // Whether candidate is a newer version than current.
    static bool isNewer(const QString &candidate, const QString &current);

private:
    HttpClient &http_;
    QString address_;
    QString current_;
    std::optional<QString> productName_;
    QUrl pageUrl_;
    int checks_ = 0;
};

} // namespace platform
