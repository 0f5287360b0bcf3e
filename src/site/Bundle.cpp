#include "site/Bundle.h"

#include "site/AnyLanguageBundle.h"

#include "platform/core/PlatformTexts.h"

#include <QDir>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Binding {
    QMutex mutex;
    std::optional<QString> languagePath;
    std::optional<QStringList> preferred;
};

Binding &binding()
{
    static Binding b;
    return b;
}

QString folderName(const QString &code) { return code + QStringLiteral(".lproj"); }

// Letters, digits, "_" and "-" of ASCII. Checked by hand: the first screen asks for its
// language, and a pattern would start the regular-expression compiler for this alone.
bool isPlainIdentifier(const QString &code)
{
    if (code.isEmpty())
        return false;
    for (const QChar c : code) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                           || u == u'_' || u == u'-';
        if (!plain)
            return false;
    }
    return true;
}

// Language identifiers compare without case and with "_" as "-" ("zh_hans" is "zh-Hans").
QString normalised(QString language) { return language.replace(u'_', u'-').toLower(); }

QString platformText(const QString &key) { return Bundle::localizedString(key); }

// The platform layer's own texts (a label's Copy, the back button's name) come from these
// tables too, in every program that has them.
[[maybe_unused]] const bool platformTextsInstalled = (platform::PlatformTexts::setLookup(&platformText), true);

} // namespace

std::optional<QString> Bundle::pathForLanguage(const QString &code)
{
    // The code comes from stored preferences: only plain identifiers may name a folder.
    if (!isPlainIdentifier(code))
        return std::nullopt;
    const QString path = stringsFolder() + u'/' + folderName(code);
    if (!QDir(path).exists())
        return std::nullopt;
    return path;
}

void Bundle::setLanguage(const QString &code)
{
    const std::optional<QString> path = pathForLanguage(code);
    Binding &b = binding();
    QMutexLocker lock(&b.mutex);
    b.languagePath = path;
}

std::optional<QString> Bundle::languagePath()
{
    Binding &b = binding();
    QMutexLocker lock(&b.mutex);
    return b.languagePath;
}

QStringList Bundle::localizations()
{
    // The folders are resources of the program: they cannot change while it runs.
    static const QStringList codes = [] {
        QStringList found;
        const QStringList folders =
            QDir(stringsFolder()).entryList({QStringLiteral("*.lproj")}, QDir::Dirs, QDir::Name);
        for (const QString &folder : folders)
            found.append(folder.chopped(int(qstrlen(".lproj"))));
        return found;
    }();
    return codes;
}

void Bundle::setPreferredLanguages(const QStringList &languages)
{
    Binding &b = binding();
    QMutexLocker lock(&b.mutex);
    b.preferred = languages;
}

QStringList Bundle::preferredLanguages()
{
    Binding &b = binding();
    QMutexLocker lock(&b.mutex);
    return b.preferred.value_or(QLocale::system().uiLanguages());
}

QString Bundle::preferredLocalization()
{
    const QStringList shipped = localizations();
    const auto find = [&shipped](const QString &wanted) -> std::optional<QString> {
        for (const QString &code : shipped) {
            if (normalised(code) == wanted)
                return code;
        }
        return std::nullopt;
    };
    for (const QString &language : preferredLanguages()) {
        // "zh-Hans-CN" tries "zh-Hans-CN", "zh-Hans", "zh"; then any region of its language
        // ("nl" finds "nl-NL").
        QStringList parts = normalised(language).split(u'-', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        const QString base = parts.first();
        for (; !parts.isEmpty(); parts.removeLast()) {
            if (auto code = find(parts.join(u'-')))
                return *code;
        }
        for (const QString &code : shipped) {
            if (normalised(code).section(u'-', 0, 0) == base)
                return code;
        }
    }
    return developmentLanguage();
}

QString Bundle::localizedString(const QString &key, const std::optional<QString> &value, const QString &table)
{
    if (const std::optional<QString> path = languagePath()) {
        const AnyLanguageBundle chosen(*path);
        if (chosen.isValid())
            return chosen.localizedString(key, value, table);
    }
    const AnyLanguageBundle base(stringsFolder() + u'/' + folderName(preferredLocalization()));
    return base.localizedString(key, value, table);
}
