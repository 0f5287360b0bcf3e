#include "SiteTest.h"

QString toQString(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

void SiteTest::SetUp()
{
    ASSERT_GT(site.start(0), 0) << "the fake site could not start";
    services = std::make_unique<TestServices>();
    services->settings().set(QStringLiteral("cloudDomainSuffix"), QString::fromLatin1(cloudhost::kSuffix));
}

void SiteTest::TearDown()
{
    services.reset();
    site.stop();
    if (cloud_)
        cloud_->stop();
}

testsite::FakeSite &SiteTest::cloudSite()
{
    if (!cloud_) {
        testsite::FakeSite::Options options;
        options.cloud = true;
        cloud_ = std::make_unique<testsite::FakeSite>(options);
        EXPECT_GT(cloud_->start(0), 0) << "the fake cloud site could not start";
    }
    return *cloud_;
}

QString SiteTest::serverUrl() const { return toQString(site.url("127.0.0.1")); }
QString SiteTest::cloudUrl() { return toQString(cloudSite().url(cloudhost::kHost)); }
