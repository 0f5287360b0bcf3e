#pragma once

#include "platform/core/AppPaths.h"
#include "platform/core/AppSettings.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/core/UserDefaults.h"

#include <QTemporaryDir>

// The services a benchmark's code reads, over a private, empty store in a folder of its
// own that lives as long as they do; installed while this object lives.
class BenchServices {
public:
    BenchServices();
    ~BenchServices();
    BenchServices(const BenchServices &) = delete;
    BenchServices &operator=(const BenchServices &) = delete;

    QTemporaryDir &folder() { return folder_; }

private:
    QTemporaryDir folder_;
    platform::AppPaths paths_;
    platform::UserDefaults defaults_;
    platform::AppSettings settings_;
    platform::SystemClock clock_;
    platform::HttpClient http_;
    platform::Services previous_;
};
