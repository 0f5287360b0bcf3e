#pragma once

#include "CloudHost.h"
#include "FakeSite.h"
#include "TestServices.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

// A test against the fake site over real HTTP, with fresh services. The server site is
// reached at http://127.0.0.1:PORT; the cloud site (started on demand) at a tenant's host,
// http://desk.localhost:PORT, under the cloud domain suffix ".localhost" (CloudHost.h).
class SiteTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    testsite::FakeSite &cloudSite();   // started on first use
    QString serverUrl() const;
    QString cloudUrl();

    std::unique_ptr<TestServices> services;
    testsite::FakeSite site;

private:
    std::unique_ptr<testsite::FakeSite> cloud_;
};

QString toQString(const std::string &s);
