#pragma once

#include <string>

struct curl_slist;

namespace ag {

/// Owns a libcurl list of header lines, as CURLOPT_HTTPHEADER takes it. The list must outlive
/// every transfer that was given it.
class HeaderList {
public:
    HeaderList() = default;
    ~HeaderList();
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;

    /// Appends `line` ("Name: value", or "Name:" to remove libcurl's own line of that name).
    /// Throws std::bad_alloc when it cannot.
    void Add(const std::string& line);
    /// Empties the list.
    void Clear();

    /// Null while empty.
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

} // namespace ag
