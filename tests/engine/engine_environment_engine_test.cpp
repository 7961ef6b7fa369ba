// The engine's debugging switches in the shell's environment do not reach the engine.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

// A loopback port nothing listens on at the moment.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in the address is still zero, which lets the kernel pick a free one; getsockname
    // then reads back the choice.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        // Zero reports failure, and the test asserts against it before using the port.
        return 0;
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Tries a real connection over loopback, where a port without a listener is refused. The port is
// given in host byte order and converted here.
bool something_listens(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return connected;
}

TEST(EngineEnvironment, no_inspector_server_answers_on_the_ports_the_environment_names) {
    // Both ports are picked before the engine starts, so an answer on either during the run points
    // to a server the engine opened.
    const int http_port = free_port();
    const int native_port = free_port();
    ASSERT_NE(http_port, 0);
    ASSERT_NE(native_port, 0);
    HttpServer server;
    server.html("/", "<!doctype html><title>inspect me</title>");
    EngineOptions options;
    options.start_url = server.url("/");
    // Each variable names its own port, so a failure shows which of the two switches got through.
    options.env = {{"WEBKIT_INSPECTOR_HTTP_SERVER", "127.0.0.1:" + std::to_string(http_port)},
                   {"WEBKIT_INSPECTOR_SERVER", "127.0.0.1:" + std::to_string(native_port)}};
    EngineRun run = run_engine(options, [&](Engine& e) {
        // Give a server the engine starts with the page a moment to listen.
        e.spin(1);
        EXPECT_FALSE(something_listens(http_port)) << "an inspector answers over HTTP";
        EXPECT_FALSE(something_listens(native_port)) << "an inspector answers";
        // Proves that the engine was running and had loaded the page, so the silent ports are not
        // just the result of a failed start.
        EXPECT_EQ(e.js("return document.title"), "inspect me");
    });
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
}  // namespace vantoro::test
