#include "CommentFileRoutes.h"

#include "AvatarRoutes.h"
#include "FakeSite.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace testsite {

namespace {

std::string commentFileRoutesLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string extensionOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return commentFileRoutesLower(path.substr(dot + 1));
}

Reply png(const RecordedRequest &request, const std::string &key, int side)
{
    Reply reply;
    reply.contentType = "image/png";
    reply.body = AvatarRoutes::picture(AvatarRoutes::colourOf(request.header("Host"), key), side);
    return reply;
}

Reply commentFileRoutesAttachment(const RecordedRequest &request)
{
    const std::string path = request.decodedPath();
    const std::string name = path.substr(std::string("/secure/attachment/").size());
    const std::string extension = extensionOf(path);
    if (extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "gif")
        return png(request, name, 64);
    Reply reply;
    if (extension == "pdf") {
        reply.contentType = "application/pdf";
        reply.body = CommentFileRoutes::pdf("attachment " + name);
        return reply;
    }
    reply.contentType = "application/octet-stream";
    reply.body = "attachment:" + name;
    return reply;
}

}  // namespace

std::string CommentFileRoutes::pdf(const std::string &text)
{
    std::string safe;
    for (const char c : text)
        if (c != '(' && c != ')' && c != '\\')
            safe.push_back(c);
    const std::string stream = "BT /F1 18 Tf 40 100 Td (" + safe + ") Tj ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

void CommentFileRoutes::install(FakeSite &site)
{
    site.routePrefix("GET", "/secure/attachment/", commentFileRoutesAttachment);
    site.routePrefix("GET", "/secure/thumbnail/", [](const RecordedRequest &request) {
        return png(request, request.decodedPath(), 48);
    });
    site.routePrefix("GET", "/media/file/", [](const RecordedRequest &request) {
        const std::string path = request.decodedPath();
        const std::string rest = path.substr(std::string("/media/file/").size());
        if (rest.find('/') == std::string::npos || request.query.find("token=") == std::string::npos)
            return Reply::json(R"({"error":"a file id and a token are needed"})", 403);
        return png(request, "media/" + rest.substr(0, rest.find('/')), 90);
    });
    site.routePrefix("GET", "/browse/", [](const RecordedRequest &request) {
        const std::string key = request.decodedPath().substr(std::string("/browse/").size());
        return Reply::html("<!DOCTYPE html><html><head><title>" + key + "</title></head><body><h1>" + key
                           + "</h1></body></html>");
    });
}

}  // namespace testsite
