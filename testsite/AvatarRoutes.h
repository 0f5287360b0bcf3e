#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace testsite {

class FakeSite;

// The pictures of a site: user avatars, request-type icons and the universal avatar view.
// Like the site, it serves them only to a signed-in session (401 with the site's HTML
// page otherwise) and in the size the "size" parameter names. Each picture is a PNG of a
// disc in a colour drawn from the host it was asked of and the avatar's id, so a test can
// tell which site and which avatar a picture came from by the colour at its centre.
class AvatarRoutes {
public:
    static void install(FakeSite &site);

    // The colour (red, green, blue) of the disc of that avatar on that host ("127.0.0.1:8080").
    static std::array<std::uint8_t, 3> colourOf(std::string_view host, std::string_view avatarId);
    // Its side in pixels for a "size" value; unknown or absent sizes are "large".
    static int sideOf(std::string_view size);
    // A PNG of side × side pixels: the disc on a pale ground of its own colour.
    static std::string picture(const std::array<std::uint8_t, 3> &colour, int side);
};

}  // namespace testsite
