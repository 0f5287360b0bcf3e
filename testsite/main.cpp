// kelvaron-testsite --port N [--data DIR] [--cloud] [--delay-ms MS]
// --delay-ms: every answer leaves MS milliseconds after its request arrived, as from a site
// one round trip of MS away.
// Serves the fake site, prints its port as one line, and stops when stdin reaches end of file
// (the parent went away) or on SIGTERM / SIGINT, so stray servers never pile up.
#include "FakeSite.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

int usage()
{
    std::cerr << "usage: kelvaron-testsite --port N [--data DIR] [--cloud] [--delay-ms MS]\n";
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    testsite::FakeSite::Options options;
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char *end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 0 || value > 65535)
                return usage();
            port = static_cast<int>(value);
        } else if (arg == "--data" && i + 1 < argc) {
            options.dataDir = argv[++i];
        } else if (arg == "--delay-ms" && i + 1 < argc) {
            char *end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 0 || value > 600000)
                return usage();
            options.answerDelayMs = static_cast<int>(value);
        } else if (arg == "--cloud") {
            options.cloud = true;
        } else {
            return usage();
        }
    }
    if (port < 0)
        return usage();

    // Every thread started from here on inherits the mask, so the signals reach sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    testsite::FakeSite site(options);
    const int bound = site.start(port);
    if (bound < 0) {
        std::cerr << "kelvaron-testsite: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << bound << std::endl;

    std::thread([] {
        char buffer[256];
        while (true) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
        ::kill(::getpid(), SIGTERM);
    }).detach();

    int received = 0;
    sigwait(&stopSignals, &received);
    site.stop();
    return 0;
}
