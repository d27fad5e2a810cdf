// One row of a reader's refusal table and the check every such row must pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/MyDIB.h"
#include "tests/support/ReadBack.h"

namespace testing_support {

struct RefusalCase {
    const char* name;
    std::vector<std::uint8_t> file;
    image::LoadFailure expected;
    const char* messagePart;
};

// A refused file reports the kind and the reason, and the object keeps no rows.
inline void ExpectRefusal(const RefusalCase& c) {
    const auto read = ReadPicture(c.file);
    EXPECT_EQ(read.error.kind, c.expected) << read.error.message;
    EXPECT_NE(read.error.message.find(c.messagePart), std::string::npos) << read.error.message;
    EXPECT_FALSE(read.hasRows);
}

// Each instantiated case is named after its row.
inline std::string RefusalName(const testing::TestParamInfo<RefusalCase>& info) {
    return info.param.name;
}

}  // namespace testing_support
