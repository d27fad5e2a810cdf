// Files on disk as the reader sees them, when the system cannot answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/File.h"
#include "tests/platform/SystemCallSpy.h"
#include "tests/support/BmpBuilder.h"

namespace {

// Makes the system's length query fail once on an open file, then asks again without the spy to
// show that the error was reported and not kept.
TEST(DiskFileTest, ALengthTheSystemCannotTellIsAnError) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quenby-diskfile-" + std::to_string(getpid()) + ".bin"))
                                 .string();
    testing_support::WriteFile(path, std::vector<std::uint8_t>(5, 0));
    platform::OpenResult opened = platform::OpenForReading(path);
    // The open descriptor keeps the file's data reachable after its name is gone, and no later
    // failure can leave the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(opened.file) << platform::DescribeError(opened.error);
    {
        spy::Recording spied;
        // Calls are counted from the start of the recording, so index 0 is the first fstat after
        // it.
        spied.Fail("fstat", 0, EIO);
        const platform::LengthResult length = opened.file->GetLength();
        EXPECT_EQ(length.error, EIO);
        EXPECT_EQ(length.length, 0u);
    }
    const platform::LengthResult length = opened.file->GetLength();
    EXPECT_EQ(length.error, 0);
    EXPECT_EQ(length.length, 5u);
}

}  // namespace
