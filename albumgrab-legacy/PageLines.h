#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace legacy {

/// The text of a fetched page and the lines it holds, read in place: a line ends at CR, at LF
/// or at CR LF, and a NUL byte ends the text. The line ends are not part of the lines; a last
/// line without an end is a line too, and an end at the very end of the text makes no empty
/// line after it. The lines are views into the text, found one at a time as they are walked,
/// so a page costs its own bytes and nothing per line; a view lives as long as the PageLines
/// it came from (and is not moved from).
class PageLines {
public:
    /// Walks the lines in order; its value is the current line.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = const std::string_view&;

        /// The end of every walk.
        Iterator() = default;

        reference operator*() const { return line_; }
        pointer operator->() const { return &line_; }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.line_.data() == b.line_.data() && a.line_.size() == b.line_.size();
        }

    private:
        friend class PageLines;
        /// The first line of `rest`; the end when `rest` is empty.
        explicit Iterator(std::string_view rest);
        /// Makes `line_` the line that starts `rest_`.
        void TakeLineFromRest();

        /// The text from the start of the current line to the end of the page.
        std::string_view rest_;
        std::string_view line_;
    };

    PageLines() = default;
    /// Takes `text` as the page; whatever follows its first NUL byte is dropped.
    explicit PageLines(std::string text);

    Iterator begin() const { return Iterator(text_); }
    Iterator end() const { return Iterator(); }

    /// Drops the text and gives its memory back (assigning an empty PageLines would keep it).
    void Clear() { std::string().swap(text_); }

    /// The page up to its first NUL byte.
    std::string_view Text() const { return text_; }

private:
    std::string text_;
};

/// The file at `path`, read whole as bytes, as lines. Throws ag::Exception naming the path
/// when the file cannot be opened or read.
PageLines ReadPageLines(const std::string& path);

} // namespace legacy
