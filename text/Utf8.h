// Reading UTF-8 text that may not be UTF-8: file names and captions are bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point that begins at text[i], moving i past it. A byte that does not begin a
// well-formed sequence (overlong, surrogate, above U+10FFFF, cut short) is one U+FFFD and i
// moves past that byte alone. i must be less than text.size().
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// The text with every malformed byte replaced by U+FFFD: well-formed UTF-8.
std::string ValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t code);

}  // namespace text
