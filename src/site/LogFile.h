#pragma once

#include "site/LogValue.h"

#include <QDateTime>
#include <QLocale>
#include <QRecursiveMutex>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace platform {
class Clock;
}

// The program's one logger: entries appended to "<documents>/Logs/<name>-0.log", a UTF-8
// text file a customer can mail to support. The file lives for one day: the first entry
// written more than 86,400 s after the file was begun starts a new file. Everything is
// cleaned of secrets (LogRedactor) before it is written; the folder is 0700, the file 0600.
//
// Logging never fails towards the caller: an entry that cannot be written is dropped.
// Entries may come from any thread; each is written whole.
class LogFile {
public:
    static constexpr qint64 maxAgeSeconds = 86400;

    // The instance the whole program logs through, created on first use.
    static LogFile &shared();

    // clock: where "now" comes from; null means platform::Services::current().clock (and
    // the system clock when none is installed).
    explicit LogFile(platform::Clock *clock = nullptr);
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    quint64 maxFileSize() const { return maxFileSize_; }
    void setMaxFileSize(quint64 size) { maxFileSize_ = size; }
    qint64 maxFileCount() const { return maxFileCount_; }
    void setMaxFileCount(qint64 count) { maxFileCount_ = count; }
    bool printToConsole() const { return printToConsole_; }
    void setPrintToConsole(bool on) { printToConsole_ = on; }

    // Until set, the "Logs" folder of the current documents folder (defaultDirectory()).
    QString directory() const;
    // Takes a leading "~" as the home folder and creates the folder (with its parents).
    void setDirectory(const QString &directory);
    // The application's name; "Kelvaron" when it has none.
    QString name() const;
    void setName(const QString &name) { name_ = name; }
    // directory + "/" + name + "-0.log"
    QString currentLogPath() const;

    // Appends "[" + level + " " + date + "] : " + message + " " + value + "\n\n\n".
    void log(const LogValue &level, const LogValue &message, const LogValue &value);
    // The multi-line block of an add-on page that could not be read. Absent values are
    // written "nil", present ones "Optional(...)" (texts within double quotation marks).
    void logExceptionBlock(const QString &title, const std::optional<QString> &fileName = std::nullopt,
                           const std::optional<QString> &postData = std::nullopt,
                           const std::optional<LogValue> &jsonReceived = std::nullopt,
                           const std::optional<LogValue> &httpResponse = std::nullopt,
                           const std::optional<LogValue> &errorReceived = std::nullopt,
                           const std::optional<QString> &exception = std::nullopt);
    // Deletes the file once it was begun more than maxAgeSeconds ago.
    void cleanupOldLogs();
    // When the current file was begun; nothing while there is no file.
    std::optional<QDateTime> creationDate() const;

    // The marketing name of this machine, or its machine identifier.
    QString deviceModelName() const { return modelName(machineIdentifier()); }

    // The device and app block of support mails.
    static QString deviceAndAppSpecs();
    // "<documents>/Logs", created when missing.
    static QString defaultDirectory();
    // The operating system's machine field (uname).
    static QString machineIdentifier();
    // Marketing name of a machine identifier; an unknown identifier comes back unchanged.
    static QString modelName(const QString &machineIdentifier);

    // The date of entries: medium date and medium time, in this locale and time zone
    // (by default the device's).
    void setLocale(const QLocale &locale) { locale_ = locale; }
    void setTimeZone(const QTimeZone &zone) { zone_ = zone; }
    QString formatDate(const QDateTime &moment) const;

    // Routes Qt's messages of the app's own categories ("kelvaron.*": store, keychain,
    // network, ...) into this file as entries "[<LEVEL> date] : <category> <message>",
    // cleaned of secrets like every entry; they go on to the console only with
    // printToConsole, other messages always do. Off by default; turning it off restores the
    // previous handler.
    void setCapturesQtMessages(bool on);
    bool capturesQtMessages() const;

private:
    platform::Clock &clock() const;
    QString fileName() const;
    QString stampPath(const QString &dir) const;
    std::optional<QDateTime> creationDateIn(const QString &dir) const;
    void append(const QString &entry);
    void removeIfOld(const QString &dir, const QDateTime &now);

    quint64 maxFileSize_ = 1024;
    qint64 maxFileCount_ = 4;
    std::optional<QString> directory_;
    QString name_;
    // The app's own lines also go to the console: KELVARON_LOG_CONSOLE=1.
    bool printToConsole_ = false;

    platform::Clock *clock_ = nullptr;
    QLocale locale_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    mutable QRecursiveMutex mutex_;
};
