#pragma once

#include <string_view>

/// Stands before a user's name on the server connection. An RK interface's log-on knows the user without it.
inline constexpr std::string_view kUserPrefix = "client_ivr.tvn.";

/// The controller's two connections. Keys go to the matrix; conferences, status and chat go to the server.
enum class EConnectionType { Matrix = 0, Server = 1 };

/// One `T` for each of them.
template <class T>
struct PerConnection {
    T matrix;
    T server;

    T& operator[](EConnectionType which) { return which == EConnectionType::Matrix ? matrix : server; }
    const T& operator[](EConnectionType which) const { return which == EConnectionType::Matrix ? matrix : server; }
};
