// A method by the name the user typed: any case, and the closest name when none matches.
#pragma once

#include <string_view>

#include "pipeline/MethodCodes.h"

namespace cli {

// typed is name, letters in any case.
bool SameName(std::string_view typed, std::string_view name);

// The method whose code, function name or short name is text, letters in any case; null when
// none is.
const pipeline::MethodInfo* FindMethodNamed(std::string_view text);

// The method whose short name or function name is nearest text, by edit distance over letters in
// any case, a name's start counting as the whole of it ("floyd" is near FloydSteinbergMono); null
// when even the nearest is too far to be what was meant.
const pipeline::MethodInfo* ClosestMethod(std::string_view text);

}  // namespace cli
