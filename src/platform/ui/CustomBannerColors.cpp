/*
 * Gives banners one fixed colour whatever their style.
 */
#include "platform/ui/CustomBannerColors.h"

#include "platform/ui/Color.h"

namespace platform {

QColor CustomBannerColors::colorFor(int style) const
{
    Q_UNUSED(style)
    return Color::fromHexString(QStringLiteral("#e2e9ea"));
}

Banner::ColorProvider CustomBannerColors::provider() const
{
    // Captures a copy, so the provider may outlive this object.
    return [colors = *this](int style) { return colors.colorFor(style); };
}

} // namespace platform
