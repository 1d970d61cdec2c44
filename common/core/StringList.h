#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ag {

/// An ordered, unsorted list of texts that keeps duplicates: the string list of the jobs.
/// Texts are byte strings; IndexOf reads them as UTF-8 where they are.
class StringList {
public:
    /// Appends at the end.
    void Add(std::string text);
    /// Entry at a position from 0; the position must be below Count().
    const std::string& operator[](int index) const {
        return items_[static_cast<std::size_t>(index)];
    }
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear();
    const std::vector<std::string>& Items() const { return items_; }

    /// First position whose whole text equals `text` with letter case ignored (full Unicode
    /// case folding, so Cyrillic letters too, and "ß" matches "SS"), or -1. Bytes that are not
    /// UTF-8 must match exactly. Backed by a hash of folded texts, built on the
    /// first call and kept up to date by Add, so a look-up costs the same at any length.
    int IndexOf(std::string_view text) const;

    /// The key under which IndexOf compares: `text` with each run of UTF-8 case-folded (by
    /// libunistring) and every other byte kept. Throws std::bad_alloc when memory runs out.
    static std::string CaselessKey(std::string_view text);

private:
    std::vector<std::string> items_;
    mutable std::unordered_map<std::string, int> index_;
    mutable bool indexed_ = false;
};

} // namespace ag
