#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

// A modal editor for one picture. The painter editor by default; a test installs its own,
// which hands back an edited picture or a cancellation without showing anything.
class ImageEditor {
public:
    // The editor's own buttons, named by the caller in the user's language.
    struct Texts {
        QString rotate;
        QString crop;
        QString undo;
        QString cancel;
        QString done;
    };
    // The edited picture; none when the user cancelled.
    using Edited = std::function<void(const std::optional<QImage> &image)>;

    virtual ~ImageEditor() = default;
    // done runs once, on the main thread, after the editor has closed.
    virtual void edit(QWidget *parent, const QImage &image, const Texts &texts, Edited done) = 0;

    static ImageEditor &shared();
    // Installs editor (not owned); none restores the painter editor.
    static void setShared(ImageEditor *editor);
};

} // namespace platform
