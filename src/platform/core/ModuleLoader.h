#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

class QObject;
class QPluginLoader;

namespace platform {

// Loads one optional module of the app (a Qt plugin library beside the program) the first
// time a feature needs it. The app binary does not link what such a module links, so a start
// that never uses the feature never maps, relocates or initialises those libraries.
//
// Where the module is looked for, in order: the path set with setModulePath(), the
// environment variable named at construction, then beside the program, in ../lib/kelvaron
// and in ../bin of the program's folder (the build tree keeps programs in bin and tests in
// a sibling folder).
//
// A module that cannot be found or loaded is remembered as a failure: every later call
// answers at once, so the feature fails alike each time and the rest of the app goes on.
// Safe to call from any thread; the module's entry object lives on the application's thread.
class ModuleLoader {
public:
    // baseName: "kelvaron-pdf" for libkelvaron-pdf.so; iid: the interface the entry object
    // must declare; what: how the log names the module ("PDF").
    ModuleLoader(QString baseName, QString environmentVariable, QString iid, QString what);
    ~ModuleLoader();

    ModuleLoader(const ModuleLoader &) = delete;
    ModuleLoader &operator=(const ModuleLoader &) = delete;

    // The file name of the module on this platform.
    QString moduleFileName() const;
    // The places instance() tries, in order.
    QStringList candidatePaths() const;
    // The module's entry object, loading it on the first call; null when it cannot be loaded.
    QObject *instance();
    template <class Interface>
    Interface *module()
    {
        return qobject_cast<Interface *>(instance());
    }
    // Why the module could not be loaded; empty while no load has failed.
    QString failure() const;
    bool isLoaded() const;

    // Overrides where the module is (tests, packagers); an empty path restores the search.
    // Forgets an earlier failure, not a loaded module.
    void setModulePath(const QString &path);

private:
    QStringList candidatePathsLocked() const;

    const QString baseName_;
    const QString environmentVariable_;
    const QString iid_;
    const QString what_;
    mutable QMutex mutex_;
    QString overridePath_;
    QObject *instance_ = nullptr;
    // Owned; the library it loaded stays loaded when it goes (Qt unloads only on unload()).
    QPluginLoader *loader_ = nullptr;
    bool tried_ = false;
    QString failure_;
};

} // namespace platform
