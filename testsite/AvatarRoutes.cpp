#include "AvatarRoutes.h"

#include "FakeSite.h"
#include "UrlText.h"

#include <QByteArray>

#include <cstring>

namespace testsite {

namespace {

std::uint32_t crc32(const std::string &bytes)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendBigEndian(std::string &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void appendChunk(std::string &png, const char *type, const std::string &data)
{
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    appendBigEndian(png, crc32(typed));
}

Reply signInPage()
{
    return Reply::html("<!DOCTYPE html><html><head><title>Log in - Service desk</title></head>"
                       "<body><h1>You must log in to see this picture.</h1></body></html>",
                       401);
}

Reply pictureReply(const FakeSite &site, const RecordedRequest &request, const std::string &avatarId)
{
    if (!site.hasSession(request))
        return signInPage();
    if (avatarId.empty())
        return Reply::json(R"({"errorMessages":["The avatar id is missing."]})", 400);
    Reply reply;
    reply.body = AvatarRoutes::picture(AvatarRoutes::colourOf(request.header("Host"), avatarId),
                                       AvatarRoutes::sideOf(request.queryValue("size")));
    reply.contentType = "image/png";
    return reply;
}

}  // namespace

std::array<std::uint8_t, 3> AvatarRoutes::colourOf(std::string_view host, std::string_view avatarId)
{
    // FNV-1a over "host/id": different sites give the same avatar id different colours. The
    // port is left out, so a site started on a free port paints the same pictures every run.
    const std::string_view::size_type colon = host.rfind(':');
    if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos)
        host = host.substr(0, colon);
    std::uint32_t hash = 2166136261u;
    const auto mix = [&hash](std::string_view text) {
        for (const char c : text) {
            hash ^= static_cast<std::uint8_t>(c);
            hash *= 16777619u;
        }
    };
    mix(host);
    mix("/");
    mix(avatarId);
    // Mid-range channels, so the disc never disappears into its pale ground.
    return {static_cast<std::uint8_t>(30 + (hash & 0xFF) % 170), static_cast<std::uint8_t>(30 + ((hash >> 8) & 0xFF) % 170),
            static_cast<std::uint8_t>(30 + ((hash >> 16) & 0xFF) % 170)};
}

int AvatarRoutes::sideOf(std::string_view size)
{
    if (size == "xxxlarge")
        return 128;
    if (size == "xxlarge")
        return 96;
    if (size == "xlarge")
        return 64;
    if (size == "medium")
        return 32;
    if (size == "small")
        return 24;
    if (size == "xsmall")
        return 16;
    return 48;
}

std::string AvatarRoutes::picture(const std::array<std::uint8_t, 3> &colour, int side)
{
    std::array<std::uint8_t, 3> ground{};
    for (int i = 0; i < 3; ++i)
        ground[i] = static_cast<std::uint8_t>(colour[i] + (255 - colour[i]) * 3 / 4);
    const double centre = (side - 1) / 2.0;
    const double radius = side * 0.4;
    std::string rows;
    rows.reserve(static_cast<std::size_t>(side) * (1 + 3 * side));
    for (int y = 0; y < side; ++y) {
        rows.push_back('\0');  // no filter
        for (int x = 0; x < side; ++x) {
            const double dx = x - centre, dy = y - centre;
            const auto &pixel = dx * dx + dy * dy <= radius * radius ? colour : ground;
            rows.append(reinterpret_cast<const char *>(pixel.data()), 3);
        }
    }
    // qCompress writes a zlib stream after four bytes of the plain length.
    const QByteArray packed = qCompress(QByteArray(rows.data(), qsizetype(rows.size())), 9);
    const std::string idat(packed.constData() + 4, std::size_t(packed.size() - 4));

    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(side));
    appendBigEndian(header, static_cast<std::uint32_t>(side));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", {});
    return png;
}

void AvatarRoutes::install(FakeSite &site)
{
    site.route("GET", "/secure/useravatar", [&site](const RecordedRequest &request) {
        return pictureReply(site, request, request.queryValue("avatarId"));
    });
    site.route("GET", "/servicedesk/customershim/secure/viewavatar", [&site](const RecordedRequest &request) {
        return pictureReply(site, request, request.queryValue("avatarId"));
    });
    // ".../universal_avatar/view/type/<type>/id/<id>": the id is the last segment.
    site.routePrefix("GET", "/rest/api/2/universal_avatar/view/type/", [&site](const RecordedRequest &request) {
        const std::string path = request.decodedPath();
        return pictureReply(site, request, path.substr(path.find_last_of('/') + 1));
    });
}

}  // namespace testsite
