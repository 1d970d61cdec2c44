/*
 * Swaps in one handler for the listed signals and keeps the replaced actions for the destructor to
 * put back.
 */
#include "common/core/ScopedSignalHandler.h"

namespace ag {

ScopedSignalHandler::ScopedSignalHandler(std::initializer_list<int> watched, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // The mask takes in the whole set before the first install, so every installed action blocks
    // them all.
    sigemptyset(&action.sa_mask);
    for (const int signal : watched)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : watched) {
        Previous previous{signal, {}};
        sigaction(signal, &action, &previous.action);
        previous_.push_back(previous);
    }
}

ScopedSignalHandler::~ScopedSignalHandler() {
    for (const Previous& previous : previous_)
        sigaction(previous.signal, &previous.action, nullptr);
}

} // namespace ag
