#include "platform/ui/WebEngineLoader.h"

#include "platform/ui/GlShareContext.h"
#include "platform/ui/WebEngineModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPluginLoader>

Q_LOGGING_CATEGORY(lcWebEngineLoader, "kelvaron.ui.web")

namespace platform {

namespace {

struct LoaderState {
    QString overridePath;
    WebEngineModule *module = nullptr;
    bool tried = false;
    QString failure;
};

LoaderState &state()
{
    static LoaderState s;
    return s;
}

} // namespace

QString WebEngineLoader::moduleFileName() { return QStringLiteral("libkelvaron-webengine.so"); }

QStringList WebEngineLoader::candidatePaths()
{
    const LoaderState &s = state();
    if (!s.overridePath.isEmpty())
        return {s.overridePath};
    QStringList paths;
    const QString fromEnvironment = qEnvironmentVariable("KELVARON_WEBENGINE_MODULE");
    if (!fromEnvironment.isEmpty())
        paths.append(fromEnvironment);
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty()) {
        const QDir dir(programDir);
        for (const QString &relative : {QStringLiteral("."), QStringLiteral("../lib/kelvaron"), QStringLiteral("../bin")})
            paths.append(QDir::cleanPath(dir.filePath(relative + u'/' + moduleFileName())));
    }
    paths.removeDuplicates();
    return paths;
}

WebEngineModule *WebEngineLoader::module()
{
    LoaderState &s = state();
    if (s.module || s.tried)
        return s.module;
    s.tried = true;
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        qCWarning(lcWebEngineLoader) << "the web engine starts without Qt::AA_ShareOpenGLContexts set";
    // The engine's contexts share this one: it must exist before the engine starts.
    if (!GlShareContext::create())
        preferSoftwareRendering();

    QStringList reasons;
    for (const QString &path : candidatePaths()) {
        if (!QFileInfo::exists(path)) {
            reasons.append(path + QStringLiteral(": not found"));
            continue;
        }
        // The loader stays alive with the process: pages of the module may live until the end.
        auto *loader = new QPluginLoader(path, QCoreApplication::instance());
        QObject *instance = loader->instance();
        auto *found = qobject_cast<WebEngineModule *>(instance);
        if (found) {
            qCInfo(lcWebEngineLoader) << "web engine module loaded from" << path;
            s.module = found;
            s.failure.clear();
            return found;
        }
        reasons.append(path + QStringLiteral(": ")
                       + (instance ? QStringLiteral("not a web engine module") : loader->errorString()));
        loader->unload();
        delete loader;
    }
    s.failure = reasons.isEmpty() ? QStringLiteral("no place to look for the web engine module")
                                  : reasons.join(QStringLiteral("; "));
    qCWarning(lcWebEngineLoader).noquote() << "the web engine module could not be loaded:" << s.failure;
    return nullptr;
}

void WebEngineLoader::preferSoftwareRendering()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.split(' ').contains("--disable-gpu")) {
        flags = flags.trimmed().isEmpty() ? QByteArray("--disable-gpu") : flags.trimmed() + " --disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    // The engine's widget draws through Qt Quick, which then needs no OpenGL either.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    qCInfo(lcWebEngineLoader) << "no OpenGL for web pages; they are drawn in software";
}

QString WebEngineLoader::failure() { return state().failure; }

bool WebEngineLoader::isLoaded() { return state().module != nullptr; }

void WebEngineLoader::setModulePath(const QString &path)
{
    LoaderState &s = state();
    s.overridePath = path;
    if (!s.module) {
        s.tried = false;
        s.failure.clear();
    }
}

} // namespace platform
