/*
 * Forwards each video call to the module that loader() supplies and does no media work itself. The
 * module is asked for anew on every call. When there is none, callers get false, an empty Info or
 * a null Picture, and transcodeToMp4 also passes on the loader's reason.
 */
#include "platform/core/VideoTranscoder.h"

#include "platform/core/ModuleLoader.h"

namespace platform {

ModuleLoader &VideoTranscoder::loader()
{
    // Built by the first call and shared by all later ones; C++ runs this initialisation once even
    // when several threads arrive together.
    static ModuleLoader loader(QStringLiteral("kelvaron-video"), QStringLiteral("KELVARON_VIDEO_MODULE"),
                               QStringLiteral(KelvaronVideoModule_iid), QStringLiteral("video"));
    return loader;
}

bool VideoTranscoder::available()
{
    VideoModule *module = loader().module<VideoModule>();
    return module && module->canWriteMp4();
}

bool VideoTranscoder::transcodeToMp4(const QString &input, const QString &output, QString *error)
{
    if (VideoModule *module = loader().module<VideoModule>())
        return module->transcodeToMp4(input, output, error);
    if (error)
        *error = QStringLiteral("the video module could not be loaded: ") + loader().failure();
    return false;
}

VideoTranscoder::Info VideoTranscoder::probe(const QString &path)
{
    if (VideoModule *module = loader().module<VideoModule>())
        return module->probe(path);
    return {};
}

VideoModule::Picture VideoTranscoder::firstFrame(const QString &path)
{
    if (VideoModule *module = loader().module<VideoModule>())
        return module->firstFrame(path);
    return {};
}

} // namespace platform
