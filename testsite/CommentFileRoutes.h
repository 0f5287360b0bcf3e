#pragma once

#include <string>

namespace testsite {

class FakeSite;

// The files that comments point at: attachments (pictures as real PNGs whose colour tells
// which file they are, PDFs as a one-page document, anything else as a few bytes naming
// it), the site's thumbnails, the pictures of the cloud media service under "/media"
// ("/media/file/<id>/image", as its endpoint is the site's address + "/media") and the
// issue pages a comment links to ("/browse/<key>").
class CommentFileRoutes {
public:
    static void install(FakeSite &site);

    // A small valid PDF with one page that shows text.
    static std::string pdf(const std::string &text);
};

}  // namespace testsite
