#pragma once

#include <string>

namespace ag {

/// What the album's pages say of one photo, as the album run hands it out (JobEvents::PhotoFound).
struct PhotoFacts {
    /// From 1, in the album's order.
    int number = 0;
    /// The title as the layout read it from the page: Windows-1251 bytes, not decoded.
    std::string title;
    /// The file's name in the folder, with its extension.
    std::string fileName;
    /// The image's address.
    std::string address;
    /// The photo's page, sent as its referring page; empty when the layout sends none.
    std::string pageAddress;
};

} // namespace ag
