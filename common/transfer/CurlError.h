#pragma once

#include <string>

namespace ag {

/// What a libcurl failure code (Transfer::CurlCode) stands for, for a wire's failure texts.
struct CurlError {
    /// The codes of a time limit passed and of a failure while receiving.
    static constexpr int kTimedOut = 28;
    static constexpr int kReceiveError = 56;

    enum class Kind {
        NameNotResolved,
        CannotConnect,
        /// The connection ended before the whole body.
        Dropped,
        /// The server closed the connection without answering.
        NothingAnswered,
        /// The address cannot be read or names no scheme that is requested.
        AddressUnusable,
        Other
    };

    static Kind KindOf(int code);
    /// libcurl's English words for `code`.
    static std::string Text(int code);
};

} // namespace ag
