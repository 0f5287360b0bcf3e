#pragma once

#include "platform/core/AppPaths.h"
#include "platform/core/AppSettings.h"
#include "platform/core/HttpClient.h"
#include "platform/core/ManualClock.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"

#include <QTemporaryDir>

#include <memory>

// A fresh set of process services for one test: its own private folder, user defaults,
// settings, a manual clock, an HTTP client with an empty cookie jar and an in-memory
// keychain. Installed on construction, the previous set restored on destruction.
class TestServices {
public:
    TestServices();
    ~TestServices();
    TestServices(const TestServices &) = delete;
    TestServices &operator=(const TestServices &) = delete;

    QString root() const { return dir_.path(); }
    platform::AppPaths &paths() { return *paths_; }
    platform::AppSettings &settings() { return *settings_; }
    platform::UserDefaults &defaults() { return *defaults_; }
    platform::ManualClock &clock() { return *clock_; }
    platform::HttpClient &http() { return *http_; }
    platform::MemoryKeychain &keychain() { return *keychain_; }
    const platform::Services &services() const { return services_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<platform::AppPaths> paths_;
    std::unique_ptr<platform::AppSettings> settings_;
    std::unique_ptr<platform::UserDefaults> defaults_;
    std::unique_ptr<platform::ManualClock> clock_;
    std::unique_ptr<platform::HttpClient> http_;
    std::unique_ptr<platform::MemoryKeychain> keychain_;
    platform::Services services_;
    platform::Services previous_;
};
