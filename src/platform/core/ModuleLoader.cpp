#include "platform/core/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QPluginLoader>
#include <QThread>

Q_LOGGING_CATEGORY(lcModuleLoader, "kelvaron.platform.modules")

namespace platform {

ModuleLoader::ModuleLoader(QString baseName, QString environmentVariable, QString iid, QString what)
    : baseName_(std::move(baseName)), environmentVariable_(std::move(environmentVariable)), iid_(std::move(iid)),
      what_(std::move(what))
{
}

// Deleting the plugin loader leaves its library loaded and the module's entry object alive
// (Qt unloads a library only on an explicit unload()), so what the module made outlives this.
ModuleLoader::~ModuleLoader() { delete loader_; }

QString ModuleLoader::moduleFileName() const { return QStringLiteral("lib") + baseName_ + QStringLiteral(".so"); }

QStringList ModuleLoader::candidatePaths() const
{
    QMutexLocker lock(&mutex_);
    return candidatePathsLocked();
}

QStringList ModuleLoader::candidatePathsLocked() const
{
    if (!overridePath_.isEmpty())
        return {overridePath_};
    QStringList paths;
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable_.toLatin1().constData());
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

QObject *ModuleLoader::instance()
{
    QMutexLocker lock(&mutex_);
    if (instance_ || tried_)
        return instance_;
    tried_ = true;

    QStringList reasons;
    for (const QString &path : candidatePathsLocked()) {
        if (!QFileInfo::exists(path)) {
            reasons.append(path + QStringLiteral(": not found"));
            continue;
        }
        // The loader stays alive with the process: objects of the module may live until the end.
        auto *loader = new QPluginLoader(path);
        // The interface is in the metadata: a wrong library is told apart without running it.
        if (loader->metaData().value(QStringLiteral("IID")).toString() != iid_) {
            reasons.append(path + QStringLiteral(": ")
                           + (loader->metaData().isEmpty() ? loader->errorString()
                                                           : QStringLiteral("not a %1 module").arg(what_)));
            delete loader;
            continue;
        }
        QObject *found = loader->instance();
        if (found) {
            if (QCoreApplication *app = QCoreApplication::instance(); app && found->thread() != app->thread())
                found->moveToThread(app->thread());
            qCInfo(lcModuleLoader).noquote() << "the" << what_ << "module loaded from" << path;
            instance_ = found;
            loader_ = loader;
            failure_.clear();
            return found;
        }
        reasons.append(path + QStringLiteral(": ") + loader->errorString());
        loader->unload();
        delete loader;
    }
    failure_ = reasons.isEmpty() ? QStringLiteral("no place to look for the %1 module").arg(what_)
                                 : reasons.join(QStringLiteral("; "));
    qCWarning(lcModuleLoader).noquote() << "the" << what_ << "module could not be loaded:" << failure_;
    return nullptr;
}

QString ModuleLoader::failure() const
{
    QMutexLocker lock(&mutex_);
    return failure_;
}

bool ModuleLoader::isLoaded() const
{
    QMutexLocker lock(&mutex_);
    return instance_ != nullptr;
}

void ModuleLoader::setModulePath(const QString &path)
{
    QMutexLocker lock(&mutex_);
    overridePath_ = path;
    if (!instance_) {
        tried_ = false;
        failure_.clear();
    }
}

} // namespace platform
