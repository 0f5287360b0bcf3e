/*
 * Points the process's services at this object's members, and puts the earlier set back on
 * destruction, before those members are gone.
 */
#include "BenchServices.h"

BenchServices::BenchServices()
    : paths_(folder_.path() + QStringLiteral("/data"))
    , defaults_(folder_.path() + QStringLiteral("/user-defaults.ini"))
{
    platform::Services services;
    services.paths = &paths_;
    services.defaults = &defaults_;
    services.settings = &settings_;
    services.clock = &clock_;
    services.http = &http_;
    previous_ = platform::Services::install(services);
}

BenchServices::~BenchServices() { platform::Services::install(previous_); }
