// The system's count of bytes a TCP connection has received: what has
// arrived, whether the program has read it yet or not. The FTP session
// sets it against the reply bytes libcurl has looked at.
#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/tcp_bytes_received.h"
#include "support/process.h"

namespace qx {
namespace {

TEST(TcpBytesReceived, CountsWhatHasArrivedReadOrNot) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const int server = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(server, 0);

  const auto count = [&] { return platform::TcpBytesReceived(static_cast<std::uintptr_t>(client)); };
  ASSERT_TRUE(count().has_value()) << "this system keeps no count";
  EXPECT_EQ(*count(), 0u);

  const std::string reply = "226 Transfer complete.\r\n";
  ASSERT_EQ(::send(server, reply.data(), reply.size(), 0), static_cast<ssize_t>(reply.size()));
  // Arrived but not read: counted.
  EXPECT_TRUE(test::Eventually([&] { return count() == reply.size(); },
                               std::chrono::seconds(5)));
  char buffer[64];
  ASSERT_EQ(::recv(client, buffer, 10, 0), 10);
  EXPECT_EQ(count(), reply.size());  // reading changes nothing
  ASSERT_EQ(::send(server, reply.data(), reply.size(), 0), static_cast<ssize_t>(reply.size()));
  EXPECT_TRUE(test::Eventually([&] { return count() == 2 * reply.size(); },
                               std::chrono::seconds(5)));

  // A socket that is no TCP connection has no count.
  EXPECT_FALSE(platform::TcpBytesReceived(static_cast<std::uintptr_t>(-1)).has_value());
  ::close(server);
  ::close(client);
  ::close(listener);
}

}  // namespace
}  // namespace qx
#endif
