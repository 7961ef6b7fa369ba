#pragma once
// A small loopback HTTP/1.1 server for engine tests: fixed routes, every request recorded.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantoro::test {

struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Time between the head and the body, for a transfer still running when the test acts.
    int body_delay_ms = 0;
    // How much of the body goes out with the head, before that delay.
    std::size_t bytes_before_delay = 0;
    // The Content-Length sent in place of the body's own: more announces a body that the
    // connection's orderly close cuts off.
    std::optional<std::size_t> announced_length;
};

class HttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpServer();  // listens on 127.0.0.1, a free port
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const { return port_; }
    std::string origin() const;              // http://127.0.0.1:<port>
    std::string url(const std::string& target) const;

    // Exact path match (without the query); unknown paths get 404.
    void route(const std::string& path, Handler handler);
    void html(const std::string& path, const std::string& body);

    std::vector<HttpRequest> requests() const;
    int count(const std::string& path) const;

private:
    void serve();
    void handle(int fd);

    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::vector<HttpRequest> requests_;
};

}  // namespace vantoro::test
