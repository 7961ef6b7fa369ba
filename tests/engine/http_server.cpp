#include "tests/engine/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vantoro::test {

HttpServer::HttpServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays zero, so the kernel picks a free one; getsockname below reads back which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 128) != 0)
        throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket is listening and port_ is set.
    thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
    // The accept loop sees the flag within one poll period. Joining before the close keeps it from
    // polling a closed descriptor.
    stopping_ = true;
    thread_.join();
    ::close(listen_fd_);
}

std::string HttpServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string HttpServer::url(const std::string& target) const { return origin() + target; }

void HttpServer::route(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(handler);
}

void HttpServer::html(const std::string& path, const std::string& body) {
    route(path, [body](const HttpRequest&) {
        return HttpResponse{200, {{"Content-Type", "text/html; charset=utf-8"}}, body};
    });
}

std::vector<HttpRequest> HttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int HttpServer::count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(requests_.begin(), requests_.end(), [&](const HttpRequest& r) {
        // The query is cut off, so "/a?x=1" counts for "/a". Without a question mark, find gives
        // npos and the whole target is compared.
        return r.target.substr(0, r.target.find('?')) == path;
    }));
}

void HttpServer::serve() {
    while (!stopping_) {
        pollfd p{listen_fd_, POLLIN, 0};
        // The 50 ms limit bounds how long the destructor waits for this loop.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // One connection at a time is enough for tests; each is closed after its answer.
        std::thread([this, fd] { handle(fd); }).detach();
    }
}

namespace {
// Appends what one recv delivers. False means five seconds of silence, a closed connection or an
// error.
bool read_some(int fd, std::string& buffer) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
    char chunk[65536];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, size_t(n));
    return true;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), ::tolower);
    return s;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 302: return "Found";
        case 404: return "Not Found";
        default: return "Status";
    }
}
}  // namespace

void HttpServer::handle(int fd) {
    std::string buffer;
    size_t header_end;
    while ((header_end = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!read_some(fd, buffer)) {
            ::close(fd);
            return;
        }
    HttpRequest req;
    std::string head = buffer.substr(0, header_end);
    size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    req.method = first.substr(0, sp1);
    req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            req.headers[lower(line.substr(0, colon))] = value;
        }
        pos = end + 2;
    }
    size_t length = req.headers.count("content-length") ? std::stoul(req.headers["content-length"]) : 0;
    req.body = buffer.substr(header_end + 4);
    while (req.body.size() < length) {
        std::string more;
        if (!read_some(fd, more)) break;
        req.body += more;
    }

    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(req);
        auto it = routes_.find(req.target.substr(0, req.target.find('?')));
        if (it != routes_.end()) handler = it->second;
    }
    HttpResponse res = handler ? handler(req) : HttpResponse{404, {{"Content-Type", "text/plain"}}, "not found"};
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) + "\r\n";
    for (auto& [k, v] : res.headers) out += k + ": " + v + "\r\n";
    out += "Content-Length: " + std::to_string(res.announced_length.value_or(res.body.size())) +
           "\r\nConnection: close\r\n\r\n";
    const auto send_all = [fd](const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
    };
    if (res.body_delay_ms > 0) {
        const std::size_t early = std::min(res.bytes_before_delay, res.body.size());
        send_all(out + res.body.substr(0, early));
        std::this_thread::sleep_for(std::chrono::milliseconds(res.body_delay_ms));
        send_all(res.body.substr(early));
    } else {
        send_all(out + res.body);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

}  // namespace vantoro::test
