#pragma once

#include "site/CoreDataStack.h"
#include "platform/core/AppPaths.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

// A private folder, user defaults and a stopped clock of their own for one test, installed
// as the process services; the store is closed and the old services come back at the end.
class FreshPrivateFolder {
public:
    FreshPrivateFolder()
        : paths_(dir_.path() + QStringLiteral("/data")),
          defaults_(dir_.path() + QStringLiteral("/data/defaults.ini"))
    {
        platform::Services services = platform::Services::current();
        services.paths = &paths_;
        services.defaults = &defaults_;
        services.clock = &clock_;
        previous_ = platform::Services::install(services);
    }
    ~FreshPrivateFolder()
    {
        CoreDataStack::closeAll();
        platform::Services::install(previous_);
    }
    FreshPrivateFolder(const FreshPrivateFolder &) = delete;
    FreshPrivateFolder &operator=(const FreshPrivateFolder &) = delete;

    platform::AppPaths &paths() { return paths_; }
    platform::UserDefaults &defaults() { return defaults_; }
    platform::ManualClock &clock() { return clock_; }
    QString storePath() const { return QDir(paths_.privateDataDir()).filePath(CoreDataStack::storeFileName()); }

private:
    QTemporaryDir dir_;
    platform::AppPaths paths_;
    platform::UserDefaults defaults_;
    platform::ManualClock clock_;
    platform::Services previous_;
};
