#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class WebEngineModule;

// Loads the web engine module the first time a web page is needed. The engine's libraries
// are large (the dynamic loader needs a third of a second and some 80 MB just to map and
// relocate them), so the app itself does not link them: an app that never shows a web
// page never pays for them.
//
// Where the module is looked for, in order: the path set with setModulePath(), the
// environment variable KELVARON_WEBENGINE_MODULE, then beside the program, in
// ../lib/kelvaron and in ../bin of the program's folder (the build tree keeps programs in
// bin and tests in a sibling folder).
//
// A module that cannot be found or loaded is remembered as a failure: every later call
// answers at once, so screens that need web pages fail alike and the rest of the app goes
// on.
class WebEngineLoader {
public:
    WebEngineLoader() = delete;

    // The file name of the module on this platform.
    static QString moduleFileName();
    // The module, loading it on the first call; null when it cannot be loaded.
    static WebEngineModule *module();
    // Why the module could not be loaded; empty while no load has failed.
    static QString failure();
    // Whether the module has been loaded in this process.
    static bool isLoaded();
    // The places module() tries, in order.
    static QStringList candidatePaths();

    // Where the shared OpenGL context cannot be made (a display without GLX, some remote
    // desktops) the engine would end the process on its first page; it draws in software
    // instead. Called by module() before the engine starts; adds to, never drops, the flags
    // the environment gives.
    static void preferSoftwareRendering();

    // Overrides where the module is (tests, packagers); an empty path restores the search.
    // Forgets an earlier failure, not a loaded module.
    static void setModulePath(const QString &path);
};

} // namespace platform
