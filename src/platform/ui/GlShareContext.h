#pragma once

#include <QOpenGLContext>

// Qt's registry of the global share context. It has no public setter; these functions are
// exported by Qt GUI for Qt's own modules (the web engine among them) and have kept their
// form since Qt 5.4.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();

namespace platform {

// The OpenGL context that the web engine's contexts share, made when the first web page is
// needed rather than when the app starts.
//
// With Qt::AA_ShareOpenGLContexts set (the web engine needs it set before the application
// object), Qt creates that context while it builds the application object, unless one is
// registered already; creating it loads the system's OpenGL driver, which costs as much
// start-up time and memory as the rest of the app. reserve(), called before the
// application object, registers a context that is not created yet; create() creates it,
// before the web engine module is loaded. Nothing before the first web page uses OpenGL:
// widgets paint in software.
class GlShareContext {
public:
    GlShareContext() = delete;

    static constexpr const char *reservedProperty = "kelvaronReservedShareContext";

    // Before the application object, after Qt::AA_ShareOpenGLContexts is set. Does nothing
    // when a shared context is registered already. Inline, so test mains that link no
    // widgets of the app can call it too.
    static void reserve()
    {
        if (qt_gl_global_share_context())
            return;
        // Made before the application object, so it has no screen yet; it lives as long as
        // the process, as Qt's own would.
        auto *context = new QOpenGLContext;
        context->setProperty(reservedProperty, true);
        qt_gl_set_global_share_context(context);
    }

    // Creates the reserved context, once; true when a usable shared context exists.
    static bool create();
    // Whether a reserved context waits to be created.
    static bool isPending();
    // Makes create() fail as on a display without OpenGL; for tests of what follows.
    static void refuseCreation(bool refuse);
};

} // namespace platform
