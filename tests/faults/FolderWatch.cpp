/*
 * Records, through inotify, what happens to the entries of a set of folders and turns each event
 * into a line of text. The constructor registers the folders, the kernel queues events from then
 * on, and Events() drains that queue, so a second call gives only what came later. folders_ and
 * watches_ run in parallel: one index links a path with its watch descriptor.
 */
#include "tests/faults/FolderWatch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace faults {

namespace {

constexpr std::uint32_t kEverything = IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_OPEN |
                                      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

std::string Describe(std::uint32_t mask) {
    struct Name {
        std::uint32_t bit;
        const char* text;
    };
    static constexpr Name kNames[] = {
        {IN_ACCESS, "read"},      {IN_MODIFY, "write"},
        {IN_ATTRIB, "change"},    {IN_CLOSE_WRITE, "close"},
        {IN_OPEN, "open"},        {IN_CREATE, "create"},
        {IN_DELETE, "delete"},    {IN_MOVED_FROM, "move away"},
        {IN_MOVED_TO, "move in"},
    };
    std::string text;
    for (const Name& name : kNames)
        if (mask & name.bit)
            text += (text.empty() ? "" : "+") + std::string(name.text);
    return text;
}

} // namespace

FolderWatch::FolderWatch(const std::vector<std::string>& folders) : folders_(folders) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    valid_ = fd_ >= 0;
    for (const std::string& folder : folders_) {
        // A failed watch still adds its -1, which keeps the indexes of both vectors in step.
        const int watch = valid_ ? ::inotify_add_watch(fd_, folder.c_str(), kEverything) : -1;
        valid_ = valid_ && watch >= 0;
        watches_.push_back(watch);
    }
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<std::string> FolderWatch::Events() {
    std::vector<std::string> events;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = fd_ >= 0 ? ::read(fd_, buffer, sizeof buffer) : -1;
        if (n < 0 && errno == EINTR)
            continue;
        // The descriptor is non-blocking, so an empty queue makes read fail with EAGAIN and ends
        // the loop instead of waiting.
        if (n <= 0)
            return events;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            std::string where = "?";
            for (std::size_t i = 0; i < watches_.size(); ++i)
                if (watches_[i] == event->wd)
                    where = folders_[i];
            // An event on the watched folder itself carries no name: opening /tmp/x gives "open
            // /tmp/x/.".
            const std::string name = event->len > 0 ? std::string(event->name) : ".";
            events.push_back(Describe(event->mask) + " " + where + "/" + name);
            // len includes the name's null padding, so this lands on the next record.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace faults
