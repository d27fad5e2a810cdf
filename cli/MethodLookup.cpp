// The table is the only list of names: a method added there is found and suggested here.
#include "cli/MethodLookup.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

namespace cli {
namespace {

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The fewest insertions, deletions and substitutions that turn typed into a start of name.
std::size_t DistanceToAStart(std::string_view typed, std::string_view name) {
    // row[j]: the distance between the typed letters so far and name's first j letters.
    std::vector<std::size_t> row(name.size() + 1);
    for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= typed.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= name.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1,
                               diagonal + (Lower(typed[i - 1]) == Lower(name[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return *std::min_element(row.begin(), row.end());
}

}  // namespace

bool SameName(std::string_view typed, std::string_view name) {
    return typed.size() == name.size() &&
           std::equal(typed.begin(), typed.end(), name.begin(),
                      [](char x, char y) { return Lower(x) == Lower(y); });
}

const pipeline::MethodInfo* FindMethodNamed(std::string_view text) {
    int code = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, code);
    const bool isCode = !text.empty() && ec == std::errc() && ptr == end;
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        if (isCode ? m.code == code : SameName(text, m.name) || SameName(text, m.function))
            return &m;
    return nullptr;
}

const pipeline::MethodInfo* ClosestMethod(std::string_view text) {
    // A code is not spelt, and a guess at another number would mislead.
    if (text.empty() || std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return nullptr;
    const pipeline::MethodInfo* closest = nullptr;
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        for (const std::string_view name : {m.name, m.function})
            if (const std::size_t d = DistanceToAStart(text, name); d < best) {
                best = d;
                closest = &m;
            }
    // Beyond a third of what was typed, or all of it, the nearest name is a guess, not a
    // correction.
    return best <= std::max<std::size_t>(2, text.size() / 3) && best < text.size() ? closest
                                                                                   : nullptr;
}

}  // namespace cli
