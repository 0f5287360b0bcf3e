#include "TestServices.h"

#include <QDir>

TestServices::TestServices() : dir_(QDir::tempPath() + QStringLiteral("/kelvaron-case-XXXXXX"))
{
    paths_ = std::make_unique<platform::AppPaths>(dir_.path() + QStringLiteral("/data"));
    settings_ = std::make_unique<platform::AppSettings>();
    defaults_ = std::make_unique<platform::UserDefaults>(paths_->privateDataDir() + QStringLiteral("/user-defaults.ini"));
    clock_ = std::make_unique<platform::ManualClock>();
    http_ = std::make_unique<platform::HttpClient>();
    http_->setHostFilter(&platform::HttpClient::isLoopbackHost);
    keychain_ = std::make_unique<platform::MemoryKeychain>();
    services_.paths = paths_.get();
    services_.settings = settings_.get();
    services_.defaults = defaults_.get();
    services_.clock = clock_.get();
    services_.http = http_.get();
    services_.keychain = keychain_.get();
    previous_ = platform::Services::install(services_);
}

TestServices::~TestServices()
{
    platform::Services::install(previous_);
    http_->cancelAll();
}
