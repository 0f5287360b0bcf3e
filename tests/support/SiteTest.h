#pragma once

#include "FakeSite.h"
#include "TestServices.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

// A test against the fake site over real HTTP, with fresh services. The server site is
// reached at http://127.0.0.1:PORT; the cloud site (started on demand) at
// http://localhost:PORT, and the cloud domain suffix is set to "localhost" so the app's
// substring test tells the two apart.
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
