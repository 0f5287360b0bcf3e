#include "platform/ui/GlShareContext.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSurfaceFormat>

Q_LOGGING_CATEGORY(lcGlShareContext, "kelvaron.ui.gl")

namespace platform {

namespace {
constexpr const char *kCreateTried = "kelvaronShareContextCreateTried";
bool refused = false;
}

void GlShareContext::refuseCreation(bool refuse) { refused = refuse; }

bool GlShareContext::isPending()
{
    const QOpenGLContext *context = qt_gl_global_share_context();
    return context && context->property(reservedProperty).toBool() && !context->property(kCreateTried).toBool();
}

bool GlShareContext::create()
{
    QOpenGLContext *context = qt_gl_global_share_context();
    if (!context || refused)
        return false;
    if (!isPending())
        return context->isValid();
    context->setProperty(kCreateTried, true);
    context->setScreen(QGuiApplication::primaryScreen());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qCWarning(lcGlShareContext) << "the shared OpenGL context could not be created; web pages draw without it";
    return context->isValid();
}

} // namespace platform
