// The bytes of one encoded file, or why the picture does not go into that format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image {

struct EncodedFile {
    std::vector<std::uint8_t> bytes;
    std::string refusal;  // for a person; empty when bytes hold the file
};

inline EncodedFile Refuse(std::string reason) {
    return {{}, std::move(reason)};
}

}  // namespace image
