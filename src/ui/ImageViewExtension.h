#pragma once

#include <QSize>
#include <QString>

class QLabel;

// The light picture loader of any image view (a QLabel showing a pixmap): the 30 × 30
// avatars and icons of the pick lists. It asks for the address as it is given, with no
// rewriting, and shares sharedImageCache() with CustomImageView, keeping the picture as
// downloaded under that address. An address already on its way is not asked for again:
// every view given it meanwhile shows its answer. Like CustomImageView it shows only the
// answer for the address the view was given last, so a reused row never shows the picture
// of the row it showed before.
class ImageViewExtension {
public:
    // Shows the picture at urlString: as it is when keepOriginal, else drawn stretched to
    // size. An address that cannot be sent, a failed download or an answer that is no
    // picture show the named placeholder picture instead.
    static void loadImage(QLabel *imageView, const QString &urlString, const QString &placeholder, const QSize &size,
                          bool keepOriginal);

    // Pictures and placeholders shown in imageView from now on (stretched to a size, not kept
    // as they are) are drawn round, as avatars are: the corners show what is behind the view.
    static void setRound(QLabel *imageView, bool round);

    // The view shows a picture of its own now: an answer still on its way is not shown.
    static void forgetAddress(QLabel *imageView);

    // The address the view was last given; empty when none.
    static QString loadingAddress(const QLabel *imageView);
};
