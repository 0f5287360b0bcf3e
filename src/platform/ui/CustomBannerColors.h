#pragma once

#include "platform/ui/Banner.h"

#include <QColor>

namespace platform {

// A colour provider for in-app banners: the same light grey-green for every style.
class CustomBannerColors {
public:
    QColor colorFor(int style) const;
    // The provider as a banner takes it.
    Banner::ColorProvider provider() const;
};

} // namespace platform
