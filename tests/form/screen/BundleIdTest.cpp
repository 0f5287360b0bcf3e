#include "form/screen/CreateFields.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

TEST(BundleIdTest, TheLastPartOfAnIdNamingABundledField)
{
    struct Case {
        Json fieldId;
        std::optional<QString> bundle;
    };
    const Case cases[] = {
        {Json("customfield_bundledField_12"), QStringLiteral("12")},
        {Json("bundledField"), QStringLiteral("bundledField")},
        {Json("customfield__bundledField__7__"), QStringLiteral("7")},
        {Json("customfield_10020"), std::nullopt},
        {Json("customfield_BundledField_3"), std::nullopt},
        {Json(12), std::nullopt},
        {Json(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fieldId.dump().toStdString());
        EXPECT_EQ(CreateFields::bundleIdOf(c.fieldId), c.bundle);
    }
}

} // namespace
