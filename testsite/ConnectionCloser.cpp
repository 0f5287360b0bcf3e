#include "ConnectionCloser.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace testsite {

namespace {

struct Endpoint {
    std::string addr;
    int port = -1;
};

bool endpointOf(int fd, bool peer, Endpoint &out)
{
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    auto *address = reinterpret_cast<sockaddr *>(&storage);
    if ((peer ? ::getpeername(fd, address, &length) : ::getsockname(fd, address, &length)) != 0)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(&storage);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        out.port = ntohs(v4->sin_port);
    } else if (storage.ss_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&storage);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        out.port = ntohs(v6->sin6_port);
    } else {
        return false;
    }
    out.addr = text;
    return true;
}

void forEachSocket(const std::function<void(int fd)> &visit)
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    std::vector<int> fds;
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd != ::dirfd(dir))
            fds.push_back(static_cast<int>(fd));
    }
    ::closedir(dir);
    for (const int fd : fds) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode))
            visit(fd);
    }
}

}  // namespace

void ConnectionCloser::closeConnection(const std::string &localAddr, int localPort, const std::string &remoteAddr,
                                       int remotePort)
{
    forEachSocket([&](int fd) {
        Endpoint local;
        Endpoint peer;
        if (endpointOf(fd, false, local) && local.port == localPort && local.addr == localAddr
            && endpointOf(fd, true, peer) && peer.port == remotePort && peer.addr == remoteAddr)
            ::shutdown(fd, SHUT_RDWR);
    });
}

void ConnectionCloser::closeAllOnPort(int port)
{
    forEachSocket([&](int fd) {
        Endpoint local;
        Endpoint peer;
        if (endpointOf(fd, false, local) && local.port == port && (local.addr == "127.0.0.1" || local.addr == "::1")
            && endpointOf(fd, true, peer))
            ::shutdown(fd, SHUT_RDWR);
    });
}

}  // namespace testsite
