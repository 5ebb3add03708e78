#pragma once
// What a socket of libcurl's holds, looked at without taking anything from
// it, so that libcurl reads it as if nobody had looked.
#include <curl/curl.h>

#include <initializer_list>

namespace qx {

// What a connected socket holds next.
enum class SocketNext {
  kData,  // bytes (or an error, which is for libcurl to find)
  kEnd,   // the peer has closed it and every byte before has been read
  kNothingYet,
};
SocketNext PeekSocket(curl_socket_t s);

// Whether any of the sockets (CURL_SOCKET_BAD ones left out) has something
// to read or has ended, waiting up to `wait_ms`.
bool AnyReadable(std::initializer_list<curl_socket_t> sockets, int wait_ms);

// Shuts a socket both ways, so that whatever is still sent on it fails at
// once instead of waiting for an answer. CURL_SOCKET_BAD does nothing.
void ShutDownSocket(curl_socket_t s);

}  // namespace qx
