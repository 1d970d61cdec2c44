#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ag {

/// Extension of every stored photo.
inline constexpr std::string_view kPhotoExtension = ".jpg";
/// Longest file name the file system takes, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;
/// Bytes that the naming rule leaves free below kMaxFileNameBytes beyond a counter and ".jpg".
/// Fixed, so that a title always gives the same file name.
inline constexpr std::size_t kSpareNameBytes = 7;
/// Room kept for a counter that makes a name unique ("-" and ten digits).
inline constexpr std::size_t kCounterReserveBytes = 11;
/// Longest bare name: the name, a counter, ".jpg" and kSpareNameBytes fit the limit.
inline constexpr std::size_t kMaxBareNameBytes =
    kMaxFileNameBytes - kPhotoExtension.size() - kSpareNameBytes - kCounterReserveBytes;
/// Name given to a photo whose title is empty or shows nothing.
inline constexpr std::string_view kUntitledName = "untitled";

/// A photo title (UTF-8) made into a bare file name that can only name a file directly inside
/// the destination folder: "\", "/", ":", "*", "?", the double quote, "<", ">", "|" and the
/// control characters (C0, DEL and C1: U+0080..U+009F, which a Windows-1251 title gives for
/// its byte 0x98) become one "_" each, leading dots become "_" (no hidden files, no "." or ".."),
/// a title that is empty or shows nothing (only white space such as blanks and no-break spaces,
/// and characters shown as nothing such as soft hyphens and zero-width marks) becomes
/// kUntitledName, and the result is cut at a character boundary to kMaxBareNameBytes. Everything
/// else stays as it is: equal titles give equal names.
std::string BareFileName(std::string_view title);

/// A text that names a folder (an album address's name for its folder, a folder that a list
/// names; UTF-8, not checked) made into the name of a folder directly inside another, by the rule
/// of BareFileName, after every byte that is not part of well-formed UTF-8 has become one "_".
/// A name it gives is given back unchanged.
std::string FolderName(std::string_view text);

/// The longest start of `text` (UTF-8) that has at most `maxBytes` bytes and ends at a character
/// boundary.
std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes);

/// The bare file name (UTF-8) of a photo title as the page has it (Windows-1251 bytes):
/// decoded, then made a BareFileName.
std::string TitleToFileName(std::string_view title);

/// True when the UTF-8 character at byte `i` of `text` is a C1 control (U+0080..U+009F, the
/// bytes C2 80..C2 9F). `i` must be below text.size().
bool IsC1ControlAt(std::string_view text, std::size_t i);

} // namespace ag
