#include "albumgrab/PageText.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

namespace albumgrab {

std::string ReadWholeFile(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file)
        return {};
    std::string text;
    // Sized once from the file's length, so that a page at the size limit is not copied into
    // a buffer twice its size as it grows.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file.get());
        if (size > 0)
            text.reserve(static_cast<std::size_t>(size));
        std::rewind(file.get());
    }
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        std::string_view block(buffer, n);
        // Ctrl-Z ends a text-mode reading; a zero byte ends the text it gives.
        const std::size_t end = std::min(block.find('\x1A'), block.find('\0'));
        block = block.substr(0, end);
        // Copied in runs between carriage returns, which the reading drops.
        for (std::size_t cr; (cr = block.find('\r')) != std::string_view::npos;) {
            text.append(block.substr(0, cr));
            block.remove_prefix(cr + 1);
        }
        text.append(block);
        if (end != std::string_view::npos || n < sizeof buffer)
            return text;
    }
}

} // namespace albumgrab
