#pragma once

// The suite's cloud sites are reached as a user reaches a real one: at a tenant's host under
// the cloud domain suffix, which is set the way the shipped one is written, with its leading
// dot. Every name under "localhost" resolves to loopback, through the system's resolver
// (nss-myhostname, ::1 first) and the web engine's own alike.
namespace cloudhost {
inline constexpr char kSuffix[] = ".localhost";
inline constexpr char kHost[] = "desk.localhost";
}  // namespace cloudhost
