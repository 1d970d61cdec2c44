/*
 * Keeps texts in order and finds them through a hash of case-folded keys. The index is not built
 * until the first IndexOf; from then on Add extends it, and Clear drops it so that the next
 * look-up builds it anew. IndexOf is const yet fills mutable members, so threads sharing a list
 * need a lock of their own.
 */
#include "common/core/StringList.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <unicase.h>
#include <unistr.h>

namespace ag {

namespace {

/// Appends the case-folded form of `run`, which is valid UTF-8.
void AppendFolded(std::string_view run, std::string& key) {
    const bool ascii = std::all_of(run.begin(), run.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (const char c : run)
            key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return;
    }
    uint8_t buffer[256];
    std::size_t length = sizeof buffer;
    // `length` goes in as the buffer's capacity and comes back as the result's size; a result that
    // does not fit arrives in a malloc'd block, hence the free below.
    uint8_t* folded = u8_casefold(reinterpret_cast<const uint8_t*>(run.data()), run.size(), nullptr,
                                  nullptr, buffer, &length);
    if (!folded)
        throw std::bad_alloc();
    key.append(reinterpret_cast<const char*>(folded), length);
    if (folded != buffer)
        std::free(folded);
}

} // namespace

std::string StringList::CaselessKey(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    std::size_t rest = text.size();
    while (rest > 0) {
        const uint8_t* invalid = u8_check(bytes, rest);
        const std::size_t valid = invalid ? static_cast<std::size_t>(invalid - bytes) : rest;
        AppendFolded(std::string_view(reinterpret_cast<const char*>(bytes), valid), key);
        if (!invalid)
            break;
        // A byte that is not UTF-8 (a page's own code page) stays as it is, so that texts that
        // differ in such bytes stay apart.
        key += static_cast<char>(*invalid);
        bytes = invalid + 1;
        // Steps past the valid run and the one bad byte: for "a", 0xE9, "B" the rest goes from 3
        // to 1, and the key ends in "b".
        rest -= valid + 1;
    }
    return key;
}

void StringList::Add(std::string text) {
    // Count() is still the new entry's position here, before the push. try_emplace keeps an
    // existing key, so after "Sea" and "SEA" the index still gives 0.
    if (indexed_)
        index_.try_emplace(CaselessKey(text), Count());
    items_.push_back(std::move(text));
}

void StringList::Clear() {
    items_.clear();
    index_.clear();
    indexed_ = false;
}

int StringList::IndexOf(std::string_view text) const {
    if (!indexed_) {
        index_.reserve(items_.size());
        for (int i = 0; i < Count(); ++i)
            index_.try_emplace(CaselessKey(items_[static_cast<std::size_t>(i)]), i);
        indexed_ = true;
    }
    const auto found = index_.find(CaselessKey(text));
    return found == index_.end() ? -1 : found->second;
}

} // namespace ag
