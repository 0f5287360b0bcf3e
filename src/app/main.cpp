#include <QApplication>
#include <QUrl>

#include "app/AppDelegate.h"
#include "app/FLApplication.h"
#include "site/LogFile.h"
#include "site/SessionRecipients.h"
#include "platform/core/AppPaths.h"
#include "platform/core/AppSettings.h"
#include "platform/core/HttpClient.h"
#include "platform/core/SecretServiceKeychain.h"
#include "platform/core/Services.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/SystemClock.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/FirstFrameReport.h"
#include "platform/ui/FontWarmUp.h"
#include "platform/ui/GlShareContext.h"

#ifndef KELVARON_VERSION
#define KELVARON_VERSION "0.0.0"
#endif

int main(int argc, char *argv[])
{
    // Reading the system's font configuration is the largest single piece of the first
    // frame; it needs nothing of Qt, so it runs beside the application object's making.
    platform::FontWarmUp::start();
    // The web engine (a module loaded with the first web page) shares its GL contexts with
    // the widgets; this must precede the app object. The shared context itself is made only
    // when the first web page needs it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::GlShareContext::reserve();
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaron"));
    QApplication::setApplicationVersion(QStringLiteral(KELVARON_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kelvaron"));
    platform::FirstFrameReport::installFromEnvironment();

    QList<QUrl> links;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (const QString &argument : arguments) {
        const QUrl link(argument, QUrl::StrictMode);
        if (link.isValid() && !link.scheme().isEmpty())
            links.append(link);
    }

    platform::AppPaths paths;
    // A second start hands its links to the running app and ends.
    platform::SingleInstance instance(platform::SingleInstance::defaultSocketPath(paths));
    QList<platform::Json> messages;
    for (const QUrl &link : std::as_const(links))
        messages.append(platform::Json::object().set("open", link.toString(QUrl::FullyEncoded)));
    if (instance.sendToRunning(messages)) {
        platform::FontWarmUp::abandon();
        return 0;
    }
    // Only a start that goes on to a screen reads the font database: Qt's part of the warm-up
    // would still be running when a start that only hands its links over destroys the app object.
    platform::FontWarmUp::applicationCreated();
    instance.listen();

    platform::AppSettings settings;
    platform::UserDefaults defaults(paths.privateDataDir() + QStringLiteral("/user-defaults.ini"));
    platform::SystemClock clock;
    platform::HttpClient http;
    platform::SecretServiceKeychain keychain(platform::SecretServiceKeychain::kDefaultTimeoutMs, &clock);
    platform::Services services;
    services.paths = &paths;
    services.settings = &settings;
    services.defaults = &defaults;
    services.clock = &clock;
    services.http = &http;
    services.keychain = &keychain;
    platform::Services::install(services);
    // The jar is read directly too (a withdrawal's own header), before any call is made.
    SessionRecipients::keepOn(&http);
    http.setBodyLimit(settings.restAnswerLimitBytes(platform::HttpClient::defaultBodyLimit));
    http.setDownloadLimit(settings.downloadLimitBytes(platform::HttpClient::defaultDownloadLimit));
    // The store's, keychain's and network's own lines belong in the log a customer mails.
    LogFile::shared().setCapturesQtMessages(true);

    FLApplication app(defaults);
    AppDelegate delegate;
    app.setDelegate(&delegate);
    app.listenTo(instance);
    app.start(links);
    return QApplication::exec();
}
