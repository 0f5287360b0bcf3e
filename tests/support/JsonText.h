#pragma once

#include "platform/core/Json.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// A test's own JSON text as a value; text that is no JSON fails the test that gave it.
inline platform::Json parsed(std::string_view text)
{
    bool ok = false;
    platform::Json json = platform::Json::parse(QByteArray(text.data(), qsizetype(text.size())), &ok);
    EXPECT_TRUE(ok) << text;
    return json;
}
