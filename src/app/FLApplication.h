#pragma once

#include <QString>
#include <QStringList>

#include "platform/ui/Application.h"

namespace platform {
class SingleInstance;
class UserDefaults;
}

// The application object. Making it settles the interface language, which has to happen
// before the first screen exists (it is stored after the first frame); everything else is
// the platform application's.
class FLApplication : public platform::Application {
    Q_OBJECT
public:
    // Settles the language with defaults and the device's languages, then becomes the
    // process's application object with delegate (which may also be set later).
    explicit FLApplication(platform::UserDefaults &defaults, const QStringList &languages = deviceLanguages(),
                           platform::ApplicationDelegate *delegate = nullptr, QObject *parent = nullptr);

    // Takes the messages a later start of the app hands over the local socket:
    //   {"open": "<link>"}   a link, as if the desktop had opened it with this app;
    //   {"push": {...}}      a push message's payload;
    // other messages are ignored. A link also brings the window to the front.
    void listenTo(platform::SingleInstance &instance);
    // One such message; false when it was not understood.
    bool handleInstanceMessage(const platform::Json &message);

    // "sendEvent:": every event goes to its receiver unchanged; nothing here to add.

    // Picks the interface language from the stored choice ("languageSelected"), the last
    // effective language ("currentLanguage") and the device's preferred languages, binds the
    // texts to it (Bundle::setLanguage) and stores it in upper case under "currentLanguage".
    // Returns the code handed to Bundle::setLanguage.
    //   - a stored choice always wins;
    //   - the very first start is English, whatever the device says;
    //   - later starts follow the device when its language code is one of the shipped codes
    //     exactly ("nl" or "zh" never match "nl-NL" or "zh-Hans"), else keep "currentLanguage".
    static QString settleLanguage(platform::UserDefaults &defaults, const QStringList &deviceLanguages);
    // settleLanguage in two halves: the choice and binding (nothing written), then keeping
    // the choice, which the application does once its first frame is on screen (an unchanged
    // code is not written again).
    static QString chooseLanguage(platform::UserDefaults &defaults, const QStringList &deviceLanguages);
    static void storeLanguage(platform::UserDefaults &defaults, const QString &code);

    // The device's preferred languages, most wanted first.
    static QStringList deviceLanguages();
    // The language code of a locale or language name: "de-DE" -> "de", "zh-Hans-CN" -> "zh".
    static QString languageCode(const QString &language);
};
