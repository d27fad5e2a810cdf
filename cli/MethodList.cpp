// Method lists, and the names a render goes by.
#include "cli/MethodList.h"

#include <charconv>

#include "cli/MethodLookup.h"
#include "halftone/Halftone.h"
#include "halftone/MethodOptions.h"
#include "pipeline/OutputNames.h"
#include "pipeline/TakenOptions.h"

namespace cli {
namespace {

// Turns the text of -m into a list of MethodChoice values and gives each choice its options,
// render name and caption. ParseMethodList resolves the items between commas, GiveOptions then
// sets the options on the finished list, and ChoiceName and ChoiceCaption describe a choice with
// the options it holds by then. A list or option that is refused leaves its reason in error.
// ParseInteger, which the level counts rest on, accepts a number only when it fills the whole
// text, so "6x" and " 6" give nothing.
std::optional<long long> ParseInteger(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::string UnknownMethod(std::string_view item) {
    const std::string text = "unknown method '" + std::string(item) + "'";
    // "bayer-rgb-m-3" meant a level-count method with its count.
    const std::size_t dash = item.rfind('-');
    // Only the part before the last dash is compared with the names, and the typed count is put
    // back behind the suggestion without a range check. When the closest method takes no level
    // count, the whole item is compared instead.
    if (dash != std::string_view::npos && ParseInteger(item.substr(dash + 1)))
        if (const pipeline::MethodInfo* closest = ClosestMethod(item.substr(0, dash));
            closest != nullptr && closest->TakesLevelCount())
            return text + "; did you mean '" + std::string(closest->name) +
                   std::string(item.substr(dash)) + "'?";
    if (const pipeline::MethodInfo* closest = ClosestMethod(item))
        return text + "; did you mean '" + std::string(closest->name) + "'?";
    return text + " (--list-methods shows them)";
}

}  // namespace

std::string ChoiceName(const MethodChoice& choice) {
    return pipeline::RenderName(
        {choice.method, choice.levelCount, false, choice.options, choice.palette, choice.device});
}

std::string ChoiceCaption(const MethodChoice& choice) {
    std::string caption(choice.method->caption);
    if (choice.method->TakesLevelCount()) {
        caption += '=';
        caption += std::to_string(choice.levelCount);
    }
    // The caption is built from the options as OptionsTaken returns them for this method, not from
    // the raw ones in the choice. A level count of 6 with the serpentine scan adds "=6
    // serpentine".
    const halftone::MethodOptions taken = pipeline::OptionsTaken(*choice.method, choice.options);
    if (taken.serpentine) caption += " serpentine";
    if (taken.linear) caption += " linear";
    if (taken.luma) caption += " luma";
    if (taken.strength != halftone::kFullStrength)
        caption += " s=" + std::to_string(taken.strength);
    // A choice may reach this point with no palette set, so the pointer is tested before its name
    // is read.
    if (choice.method->NeedsPalette() && choice.palette) {
        caption += ' ';
        caption += choice.palette->name;
        if (choice.device) caption += " device";
    }
    return caption;
}

bool GiveOptions(std::vector<MethodChoice>& choices, pipeline::MethodOptionSet given,
                 const halftone::MethodOptions& options, std::string& error) {
    // Every choice is checked before the first one is changed, so a refusal leaves the list as it
    // was. Choices whose named flag is unset cannot cause a refusal.
    for (const MethodChoice& choice : choices)
        for (const pipeline::MethodOptionName& option : pipeline::kMethodOptionNames)
            if (given.Has(option.option) && choice.named && !choice.method->Takes(option.option)) {
                error = pipeline::NotTakenMessage(*choice.method, option.name);
                return false;
            }
    // Each choice gets its own result from OptionsTaken, since methods in one list may differ in
    // what they take. This replaces the options it held before.
    for (MethodChoice& choice : choices)
        choice.options = pipeline::OptionsTaken(*choice.method, options);
    return true;
}

std::int32_t ChoiceValuesPerChannel(const MethodChoice& choice) {
    return pipeline::ValuesPerChannel(*choice.method, choice.levelCount);
}

std::optional<std::int32_t> ParseLevelCount(std::string_view text) {
    const auto value = ParseInteger(text);
    // The range is checked on the wide value, before narrowing: 4294967298 would otherwise become
    // 2 in 32 bits.
    if (!value || *value < halftone::kMinLevelCount || *value > halftone::kMaxLevelCount)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

// The choices keep the order of the text, and an item given twice appears twice. One bad item
// refuses the whole list. An item is tried as "all", then as a method's full name, and last as a
// name with a count, because names contain dashes themselves.
std::optional<std::vector<MethodChoice>> ParseMethodList(std::string_view text,
                                                         std::optional<std::int32_t> levels,
                                                         std::int32_t allLevels, std::string& error,
                                                         bool withPalettes) {
    std::vector<MethodChoice> choices;
    bool anyTakesLevels = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (item.empty()) {
            error = "empty method name in -m '" + std::string(text) + "'";
            return std::nullopt;
        }
        if (SameName(item, "all")) {
            // Without withPalettes, "all" leaves out the methods that need a palette; one named on
            // its own is still accepted. Methods with a level count get --levels when given, else
            // allLevels.
            for (const pipeline::MethodInfo& m : pipeline::Methods())
                if (withPalettes || !m.NeedsPalette())
                    choices.push_back(
                        {&m, m.TakesLevelCount() ? levels.value_or(allLevels) : 0, {}, false});
            // Set whatever the methods are, so --levels beside "all" is not refused at the end.
            anyTakesLevels = true;
        } else if (const pipeline::MethodInfo* m = FindMethodNamed(item)) {
            // A method named without a count depends on --levels and has no default here, unlike
            // the same method reached through "all".
            if (m->TakesLevelCount()) {
                if (!levels) {
                    error = "method " + std::to_string(m->code) + " needs --levels N (" +
                            std::to_string(halftone::kMinLevelCount) + " to " +
                            std::to_string(halftone::kMaxLevelCount) + ")";
                    return std::nullopt;
                }
                anyTakesLevels = true;
            }
            choices.push_back({m, m->TakesLevelCount() ? *levels : 0});
        } else {
            // A level-count method with its count: "fs-rgb-n-6".
            const std::size_t dash = item.rfind('-');
            const std::string_view stem =
                dash == std::string_view::npos ? std::string_view() : item.substr(0, dash);
            const pipeline::MethodInfo* n = FindMethodNamed(stem);
            // The stem must be the method's own name: a match that FindMethodNamed makes in some
            // other way does not pass with a count attached.
            if (n == nullptr || !n->TakesLevelCount() || !SameName(stem, n->name)) {
                error = UnknownMethod(item);
                return std::nullopt;
            }
            // "fs-rgb-n-6" has the stem "fs-rgb-n" and the count 6. This count is used even when
            // --levels gives another, so one list can hold the same method at several counts.
            const auto count = ParseLevelCount(item.substr(dash + 1));
            if (!count) {
                error = "the level count of " + std::string(item) +
                        " must be a whole number from " + std::to_string(halftone::kMinLevelCount) +
                        " to " + std::to_string(halftone::kMaxLevelCount);
                return std::nullopt;
            }
            choices.push_back({n, *count});
            anyTakesLevels = true;  // -l then has nothing to say about it, but is no mistake
        }
        if (comma == std::string_view::npos) break;
        // After a trailing comma, as in "a,", start equals the length of the text; substr allows
        // that and yields an empty item, which the next pass refuses.
        start = comma + 1;
    }
    if (levels && !anyTakesLevels) {
        // front() has an element to return here: each item that passed added a choice, except that
        // "all" might add none, and "all" sets anyTakesLevels.
        error = choices.size() == 1 ? "method " + std::to_string(choices.front().method->code) +
                                          " takes no --levels"
                                    : "none of the methods of -m takes --levels";
        return std::nullopt;
    }
    return choices;
}

}  // namespace cli
