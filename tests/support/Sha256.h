// SHA-256 of a byte string, as lower-case hex: for checking shipped tables against the digests of
// the files they were made from.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

std::string Sha256Hex(std::string_view bytes);

}  // namespace testing_support
