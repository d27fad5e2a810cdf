// UTF-8 decoding by the rules of RFC 3629.
#include "text/Utf8.h"

namespace text {

// Decodes text that may be malformed and encodes code points back; ValidUtf8 joins the two,
// passing each result of NextCodePoint to AppendUtf8. The index passes the lead byte at once but
// the continuation bytes only on success, so a loop over the text always advances and bytes after
// a bad lead are read afresh.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    // 0xC0 and 0xC1 could begin only overlong forms, and 0xF5 upwards would exceed U+10FFFF.
    const int extra = lead >= 0xF5   ? -1
                      : lead >= 0xF0 ? 3
                      : lead >= 0xE0 ? 2
                      : lead >= 0xC2 ? 1
                                     : -1;
    if (extra < 0) return kReplacementCharacter;
    // Keeps the lead's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes.
    char32_t code = lead & (0x3F >> extra);
    std::size_t j = i;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80)
            return kReplacementCharacter;
        code = (code << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    // Smallest code for each length: E0 80 80 decodes to 0, below 0x800, and is refused.
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kReplacementCharacter;
    i = j;
    return code;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) AppendUtf8(out, NextCodePoint(text, i));
    return out;
}

}  // namespace text
