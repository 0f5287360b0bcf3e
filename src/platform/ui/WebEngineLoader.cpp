/*
 * Gives the process one web engine module, loaded on demand. The calls go to a single shared
 * ModuleLoader; module() adds a preparation that runs at most once, before the first load, and
 * makes the shared OpenGL context or, where that fails, turns the engine to software drawing
 * through environment variables.
 */
#include "platform/ui/WebEngineLoader.h"

#include "platform/core/ModuleLoader.h"
#include "platform/ui/GlShareContext.h"
#include "platform/ui/WebEngineModule.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcWebEngineLoader, "kelvaron.ui.web")

namespace platform {

namespace {

ModuleLoader &loader()
{
    static ModuleLoader loader(QStringLiteral("kelvaron-webengine"), QStringLiteral("KELVARON_WEBENGINE_MODULE"),
                               QStringLiteral(KelvaronWebEngineModule_iid), QStringLiteral("web engine"));
    return loader;
}

} // namespace

QString WebEngineLoader::moduleFileName() { return loader().moduleFileName(); }

QStringList WebEngineLoader::candidatePaths() { return loader().candidatePaths(); }

WebEngineModule *WebEngineLoader::module()
{
    static bool prepared = false;
    // The flag is set even when the preparation is skipped or the context fails, so later calls go
    // straight to the loader.
    if (!std::exchange(prepared, true) && !loader().isLoaded()) {
        if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
            qCWarning(lcWebEngineLoader) << "the web engine starts without Qt::AA_ShareOpenGLContexts set";
        // The engine's contexts share this one: it must exist before the engine starts.
        if (!GlShareContext::create())
            preferSoftwareRendering();
    }
    return loader().module<WebEngineModule>();
}

void WebEngineLoader::preferSoftwareRendering()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Whole words are compared, so a longer flag that merely starts the same does not count. Flags
    // of "--a" become "--a --disable-gpu"; a second call then changes nothing.
    if (!flags.split(' ').contains("--disable-gpu")) {
        flags = flags.trimmed().isEmpty() ? QByteArray("--disable-gpu") : flags.trimmed() + " --disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    // The engine's widget draws through Qt Quick, which then needs no OpenGL either.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    qCInfo(lcWebEngineLoader) << "no OpenGL for web pages; they are drawn in software";
}

QString WebEngineLoader::failure() { return loader().failure(); }

bool WebEngineLoader::isLoaded() { return loader().isLoaded(); }

void WebEngineLoader::setModulePath(const QString &path) { loader().setModulePath(path); }

} // namespace platform
