#pragma once

#include "albumgrab-legacy/Http10Client.h"

#include <string>

namespace legacytest {

/// The legacy client with the body-file form of a GET, for the tests that read a body back
/// from a file.
class BodyFileClient : public legacy::Http10Client {
public:
    using Http10Client::Get;
    using Http10Client::Http10Client;

    /// Path of the file that Get(address) writes each body into.
    std::string Body;

    /// GETs `address` and writes the final answer's body into the file that Body names,
    /// which is created, or emptied when it exists, once the address has been accepted and
    /// whatever the status. Returns the final status code. Throws as Get(address, sink) does,
    /// EFCreateError when the file cannot be created, EWriteError when it cannot be written; a
    /// file whose request fails keeps what had arrived.
    int Get(const std::string& address);
};

} // namespace legacytest
