#pragma once

#include "tools/sample-site/SampleSite.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace sample {

/// The sample site on HTTP, on 127.0.0.1 only (cpp-httplib underneath): kept-alive
/// connections without a request limit, HTTP/1.0 and 1.1.
class SampleSiteServer {
public:
    /// `album` must outlive the server.
    SampleSiteServer(const SampleAlbum& album, SiteOptions options, bool logRequests);
    ~SampleSiteServer();
    SampleSiteServer(const SampleSiteServer&) = delete;
    SampleSiteServer& operator=(const SampleSiteServer&) = delete;

    /// Binds 127.0.0.1:`port` (0: a free port that the system picks). Throws
    /// std::runtime_error when the port cannot be had.
    void Bind(int port);
    /// "http://127.0.0.1:<port>" once bound.
    const std::string& Base() const { return base_; }
    /// Serves until Stop(); returns false when serving failed.
    bool Run();
    /// Ends Run() and any stalled answer; safe from any thread.
    void Stop();

private:
    const SampleAlbum& album_;
    SiteOptions options_;
    bool log_;
    std::string base_;
    std::unique_ptr<SampleSite> site_;
    std::unique_ptr<httplib::Server> server_;
    /// The listening socket, once made; -1 before.
    int listenSocket_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    /// Keeps the request log's lines whole.
    std::mutex logMutex_;
    std::condition_variable stopRequested_;
};

} // namespace sample
