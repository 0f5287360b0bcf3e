#pragma once

#include <string>

namespace testsite {

// Closes accepted connections of the site from outside the server library, which offers no way
// to hang up on a client without answering. A connection is found by its addresses among the
// process's sockets, so nothing else that happens to be open is touched.
class ConnectionCloser {
public:
    // Shuts down the one socket whose local and peer addresses are these.
    static void closeConnection(const std::string &localAddr, int localPort, const std::string &remoteAddr,
                                int remotePort);
    // Shuts down every connected socket whose local end is port on 127.0.0.1 or ::1.
    static void closeAllOnPort(int port);
};

}  // namespace testsite
