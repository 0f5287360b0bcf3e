#include "platform/core/Origin.h"

#include <gtest/gtest.h>

using platform::Origin;

namespace {

struct OriginPairCase {
    const char *a;
    const char *b;
    bool same;
    bool sameHost;
};

// Every way two addresses can look alike or apart. The user-info rows are the disguise a link
// can wear: the text before "@" names the stored site, the host after it is where calls go.
const std::vector<OriginPairCase> kOriginPairs = {
    {"https://desk.example.com", "https://desk.example.com/servicedesk/customer", true, true},
    {"https://desk.example.com", "HTTPS://DESK.Example.COM", true, true},
    {"https://desk.example.com", "https://desk.example.com:443/x", true, true},
    {"https://desk.example.com", "https://desk.example.com.", true, true},
    {"http://desk.example.com", "http://desk.example.com:80", true, true},
    {"https://desk.example.com", "http://desk.example.com", false, true},
    {"https://desk.example.com", "https://desk.example.com:8443", false, true},
    {"https://desk.example.com", "https://desk.example.com@127.0.0.1:8080", false, false},
    {"https://desk.example.com", "https://user:pw@desk.example.com", true, true},
    {"https://desk.example.com", "https://other.example.org", false, false},
    {"https://desk.example.com", "https://desk.example.com.evil.test", false, false},
    // Cyrillic "е" in place of the Latin one: another host, however alike it looks.
    {"https://desk.example.com", "https://d\xD0\xB5sk.example.com", false, false},
    // The same internationalised host written in Unicode and in punycode.
    {"https://b\xC3\xBC" "cher.example", "https://xn--bcher-kva.example", true, true},
    {"https://desk.example.com", "", false, false},
    {"", "", false, false},
    {"https://desk.example.com", "kelvaron://open?baseurl=https://desk.example.com", false, false},
    {"https://desk.example.com", "/relative/path", false, false},
    {"http://[::1]:8080", "http://[0:0:0:0:0:0:0:1]:8080", true, true},
};

TEST(OriginTest, TwoAddressesAreOneSiteOnlyWhenSchemeHostAndPortAgree)
{
    for (const OriginPairCase &c : kOriginPairs) {
        SCOPED_TRACE(std::string(c.a) + " ~ " + c.b);
        const Origin a(QString::fromUtf8(c.a));
        const Origin b(QString::fromUtf8(c.b));
        EXPECT_EQ(a == b, c.same);
        EXPECT_EQ(b == a, c.same);
        EXPECT_EQ(a.sameHost(b), c.sameHost);
        EXPECT_EQ(Origin::same(QUrl(QString::fromUtf8(c.a)), QUrl(QString::fromUtf8(c.b))), c.same);
    }
}

struct OriginShownCase {
    const char *address;
    const char *shown;
    bool userInfo;
};

TEST(OriginTest, WhatAQuestionShowsIsOnlySchemeHostAndPort)
{
    const std::vector<OriginShownCase> cases = {
        {"https://desk.example.com/servicedesk?x=1#y", "https://desk.example.com", false},
        {"https://desk.example.com@127.0.0.1:8080/", "https://127.0.0.1:8080", true},
        {"https://@desk.example.com", "https://desk.example.com", true},
        {"HTTP://Desk.Example.com:80", "http://desk.example.com", false},
        {"https://desk.example.com:8443", "https://desk.example.com:8443", false},
        {"https://d\xD0\xB5sk.example.com", "https://xn--dsk-rdd.example.com", false},
        {"http://[::1]:9000/x", "http://[::1]:9000", false},
        {"not a url", "", false},
    };
    for (const OriginShownCase &c : cases) {
        SCOPED_TRACE(c.address);
        const Origin origin(QString::fromUtf8(c.address));
        EXPECT_EQ(origin.toString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(origin.hasUserInfo(), c.userInfo);
    }
}

} // namespace
