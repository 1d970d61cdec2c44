#include "tests/legacy/BodyFileClient.h"

#include "common/core/FileSink.h"

#include <memory>

namespace legacytest {

namespace {

/// The file at a path, opened in create mode only when the client first empties or writes the
/// sink: once the address has been accepted.
class LateFileSink : public ag::ByteSink {
public:
    explicit LateFileSink(std::string path) : path_(std::move(path)) {}
    void Write(const char* data, std::size_t size) override { File().Write(data, size); }
    void Clear() override { File().Clear(); }

private:
    ag::FileSink& File() {
        if (!file_)
            file_ = std::make_unique<ag::FileSink>(path_);
        return *file_;
    }

    std::string path_;
    std::unique_ptr<ag::FileSink> file_;
};

} // namespace

int BodyFileClient::Get(const std::string& address) {
    LateFileSink file(Body);
    return Get(address, file);
}

} // namespace legacytest
