#include "app/FLApplication.h"

#include "site/Branded.h"
#include "site/Bundle.h"
#include "app/MainStoryboard.h"
#include "attachments/AttachmentFieldMakers.h"
#include "form/engine/FieldViewMakers.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"

#include <QLocale>
#include <QUrl>

namespace {
const QString kLanguageSelected = QStringLiteral("languageSelected");
const QString kCurrentLanguage = QStringLiteral("currentLanguage");

// "currentLanguage" holds codes in upper case, but folders are named in mixed case
// ("nl-NL", "zh-Hans"): a stored "NL-NL" must find Dutch again rather than a folder
// "nl-nl" that does not exist.
QString storedCodeToFolderCode(const QString &stored)
{
    for (const QString &code : Branded::supportedLanguageCodes()) {
        if (code.compare(stored, Qt::CaseInsensitive) == 0)
            return code;
    }
    return stored.toLower();
}
} // namespace

QString FLApplication::languageCode(const QString &language)
{
    return language.section(u'-', 0, 0).section(u'_', 0, 0);
}

QStringList FLApplication::deviceLanguages() { return QLocale::system().uiLanguages(); }

QString FLApplication::settleLanguage(platform::UserDefaults &defaults, const QStringList &deviceLanguages)
{
    const QString code = chooseLanguage(defaults, deviceLanguages);
    storeLanguage(defaults, code);
    return code;
}

void FLApplication::storeLanguage(platform::UserDefaults &defaults, const QString &code)
{
    defaults.setString(kCurrentLanguage, code.toUpper());
}

QString FLApplication::chooseLanguage(platform::UserDefaults &defaults, const QStringList &deviceLanguages)
{
    Bundle::setPreferredLanguages(deviceLanguages);
    const std::optional<QString> current = defaults.string(kCurrentLanguage);

    QString code;
    if (const std::optional<QString> selected = defaults.string(kLanguageSelected)) {
        code = *selected;
    } else if (!current) {
        code = QStringLiteral("en");
    } else {
        const QString device = deviceLanguages.isEmpty() ? QString() : languageCode(deviceLanguages.first());
        code = Branded::supportedLanguageCodes().contains(device) && !device.isEmpty()
                   ? device
                   : storedCodeToFolderCode(*current);
    }
    Bundle::setLanguage(code);
    return code;
}

FLApplication::FLApplication(platform::UserDefaults &defaults, const QStringList &languages,
                             platform::ApplicationDelegate *delegate, QObject *parent)
    : platform::Application(delegate, parent)
{
    // The texts are needed by the first screen; keeping the choice is not.
    const std::optional<QString> stored = defaults.string(kCurrentLanguage);
    const QString code = chooseLanguage(defaults, languages);
    afterFirstFrame(this, [&defaults, code, stored] {
        // A language the user picked in between is newer than this start's choice.
        if (defaults.string(kCurrentLanguage) == stored)
            storeLanguage(defaults, code);
    });
    MainStoryboard::registerScreens(screens());
    // The create form's field kinds that live above it.
    AttachmentFieldMakers::install(FieldViewMakers::shared());
}

void FLApplication::listenTo(platform::SingleInstance &instance)
{
    connect(&instance, &platform::SingleInstance::messageReceived, this,
            [this](const platform::Json &message) { handleInstanceMessage(message); });
}

bool FLApplication::handleInstanceMessage(const platform::Json &message)
{
    if (message["open"].isString()) {
        const QUrl link(message["open"].stringValue(), QUrl::StrictMode);
        if (!link.isValid())
            return false;
        if (platform::Window *w = window()) {
            w->show();
            w->raise();
            w->activateWindow();
        }
        openUrl(link);
        return true;
    }
    if (message["push"].isObject()) {
        receiveRemoteNotification(message["push"]);
        return true;
    }
    return false;
}
