#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The app's texts. Every visible text is a key looked up here. By default the tables come
// from the device's preferred languages (first one the app ships, else English); after
// setLanguage() they come from the chosen language's folder, when the app ships one.
class Bundle {
public:
    Bundle() = delete;

    // Binds lookups to the folder "<code>.lproj" (codes are case-sensitive: "nl-NL", not
    // "nl-nl"). A code without a folder unbinds them, so the device's choice applies again.
    // Each call replaces the previous binding; texts already shown do not change.
    static void setLanguage(const QString &code);
    // The folder lookups are bound to, if any.
    static std::optional<QString> languagePath();

    // The text of key in the bound language, else in the device's choice. A key missing
    // from the table gives value, or the key itself.
    static QString localizedString(const QString &key, const std::optional<QString> &value = std::nullopt,
                                   const QString &table = {});
    static QString localized(const QString &key) { return localizedString(key); }

    // Folder of the code's tables, or nothing when the app ships none.
    static std::optional<QString> pathForLanguage(const QString &code);
    // Codes of every shipped folder, sorted.
    static QStringList localizations();

    // The device's preferred languages, most wanted first ("de-DE", "nl", ...). Defaults to
    // the system's; the start-up code and tests set them.
    static void setPreferredLanguages(const QStringList &languages);
    static QStringList preferredLanguages();
    // The shipped language the device's preferences pick when nothing is bound.
    static QString preferredLocalization();

    static QString stringsFolder() { return QStringLiteral(":/strings"); }
    static QString developmentLanguage() { return QStringLiteral("en"); }
};
