#include "tools/sample-site/SampleSiteServer.h"

#include <httplib.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sample {

namespace {
constexpr const char* kHost = "127.0.0.1";
}

SampleSiteServer::SampleSiteServer(const SampleAlbum& album, SiteOptions options, bool logRequests)
    : album_(album), options_(options), log_(logRequests),
      server_(std::make_unique<httplib::Server>()) {}

SampleSiteServer::~SampleSiteServer() = default;

void SampleSiteServer::Bind(int port) {
    // Socket settings take effect when the listening socket is made, so they come first. The
    // header and the body of an answer go out in separate writes; without TCP_NODELAY a small
    // body would wait for the client's delayed acknowledgement of the header (40 ms per page
    // on Linux). One client may fetch a whole album over one connection.
    server_->set_tcp_nodelay(true);
    // Each kept-alive connection holds a thread of the server for as long as it stays open, so
    // the pool must outnumber the connections of a client that fetches 16 photos at once (and
    // a parallel curl's); the library's default follows the number of cores.
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    server_->set_keep_alive_max_count(1000000);
    server_->set_keep_alive_timeout(30);
    // The library listens with a backlog of 5: a client opening more connections at once than
    // the server has accepted yet (one a request, 8 at a time) would see the rest dropped and
    // tried again a second later. The listening socket is the first one the options see.
    server_->set_socket_options([this](int socket) {
        httplib::default_socket_options(socket);
        if (listenSocket_ < 0)
            listenSocket_ = socket;
    });
    int bound = port;
    if (port == 0)
        bound = server_->bind_to_any_port(kHost);
    else if (!server_->bind_to_port(kHost, port))
        bound = -1;
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + std::string(kHost) + ":" +
                                 std::to_string(port));
    // Listening again on a listening socket takes the new backlog.
    if (::listen(listenSocket_, SOMAXCONN) != 0)
        throw std::runtime_error("cannot listen on " + std::string(kHost) + ":" +
                                 std::to_string(bound));
    base_ = std::string("http://") + kHost + ":" + std::to_string(bound);
    site_ = std::make_unique<SampleSite>(album_, base_, options_);

    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        SiteRequest siteRequest;
        siteRequest.path = request.path;
        for (const auto& [name, value] : request.params)
            siteRequest.query.emplace(name, value);
        siteRequest.referer = request.get_header_value("Referer");
        siteRequest.cookie = request.get_header_value("Cookie");
        const SiteReply reply = site_->Answer(siteRequest);
        if (reply.exitProcess)
            _exit(0); // every connection is cut by the system, none gets an answer

        const auto delay = reply.delay + options_.answerDelay;
        for (auto waited = std::chrono::milliseconds(0); waited < delay && !stopping_;
             waited += std::chrono::milliseconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        response.status = reply.status;
        if (!reply.retryAfter.empty())
            response.set_header("Retry-After", reply.retryAfter);
        const std::string& body = reply.Body();
        if (reply.dropHalfway) {
            // The provider runs after this handler has returned: a photo lives as long as the
            // album, a page's body is kept by the provider itself.
            const auto kept = reply.photo ? std::shared_ptr<const std::string>(
                                                std::shared_ptr<const std::string>(), reply.photo)
                                          : std::make_shared<const std::string>(reply.body);
            response.set_content_provider(
                body.size(), reply.contentType.c_str(),
                [kept](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const std::size_t half = kept->size() / 2;
                    // Past the half the provider fails: the connection is closed.
                    return offset < half && sink.write(kept->data() + offset, half - offset);
                });
            return;
        }
        if (!reply.stallHalfway) {
            response.set_content(body.data(), body.size(), reply.contentType.c_str());
            return;
        }
        const std::string* photo = reply.photo;
        response.set_content_provider(
            body.size(), reply.contentType.c_str(),
            [this, photo](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                const std::size_t half = photo->size() / 2;
                if (offset < half)
                    return sink.write(photo->data() + offset, half - offset);
                // Stall: no further byte until the server stops or the client goes away.
                while (!stopping_ && sink.is_writable())
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return false;
            });
    });
    if (log_)
        server_->set_logger(
            [this](const httplib::Request& request, const httplib::Response& response) {
                // Answers end on several threads at once: each line goes out whole.
                const std::string line = std::to_string(response.status) + ' ' + request.method +
                                         ' ' + request.target + '\n';
                std::lock_guard lock(logMutex_);
                std::cerr << line << std::flush;
            });
}

bool SampleSiteServer::Run() {
    // stop() does nothing before the server runs, so the stopper repeats it until listening
    // has ended: a Stop() that comes early is not lost.
    std::atomic<bool> returned{false};
    std::thread stopper([this, &returned] {
        {
            std::unique_lock lock(mutex_);
            stopRequested_.wait(lock, [this] { return stopping_.load(); });
        }
        while (!returned) {
            server_->stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const bool served = server_->listen_after_bind();
    returned = true;
    Stop();
    stopper.join();
    return served;
}

void SampleSiteServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopRequested_.notify_all();
}

} // namespace sample
