#pragma once

namespace platform {
class HttpClient;
}

// Cancels every request the HTTP client has in flight (their promises reject as cancelled),
// as sign-out and the end of the process need: no answer of the old session may land
// afterwards. Without a client nothing happens.
class CancelAllSessionTasks {
public:
    CancelAllSessionTasks() = delete;

    // How many requests were cancelled.
    static int run(platform::HttpClient *client);
    // The process's client (platform::Services).
    static int run();
};
