// The pool size: QUENBY_THREADS when it holds a usable count, a clear refusal when it does not,
// the machine's count when it is unset or empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "parallel/ThreadCount.h"

namespace {

struct Setting {
    const char* value;  // null: unset
    int threads;        // 0: refused; -1: the machine's count
};

TEST(ThreadCountTest, ReadsQuenbyThreads) {
    const Setting kSettings[] = {
        {nullptr, -1}, {"", -1},  {"1", 1},   {"7", 7},   {"256", 256},
        {"0", 0},      {"-2", 0}, {"257", 0}, {"4x", 0},  {"x4", 0},
        {" 4", 0},     {"4 ", 0}, {"+4", 0},  {"2.5", 0}, {"99999999999", 0},
    };
    const int machine = parallel::MachineThreads();
    EXPECT_GE(machine, 1);
    EXPECT_LE(machine, parallel::kMaxThreads);
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.value ? std::string("\"") + s.value + "\"" : "unset");
        if (s.value)
            ::setenv("QUENBY_THREADS", s.value, 1);
        else
            ::unsetenv("QUENBY_THREADS");
        const parallel::ThreadSetting setting = parallel::ThreadsFromEnvironment();
        EXPECT_EQ(setting.threads, s.threads < 0 ? machine : s.threads);
        EXPECT_EQ(setting.given, s.threads >= 0);
        if (s.threads == 0)
            EXPECT_NE(setting.error.find(std::string("QUENBY_THREADS is \"") + s.value + "\""),
                      std::string::npos)
                << setting.error;
        else
            EXPECT_EQ(setting.error, "");
    }
    ::unsetenv("QUENBY_THREADS");
}

}  // namespace
