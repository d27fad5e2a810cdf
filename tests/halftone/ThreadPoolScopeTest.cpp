// The pool a method finds is the one of the innermost scope it runs in, and none is left behind
// when the scopes end.
#include <gtest/gtest.h>

#include <thread>

#include "halftone/Threads.h"
#include "parallel/ThreadPool.h"

namespace {

using halftone::ThreadPoolInUse;

parallel::ThreadPool* OnAnotherThread() {
    parallel::ThreadPool* seen = nullptr;
    std::thread([&seen] { seen = ThreadPoolInUse(); }).join();
    return seen;
}

TEST(ThreadPoolScopeTest, NestedScopesPutBackThePoolBefore) {
    parallel::ThreadPool outer(1), inner(1), own(1), ownInner(1);
    ASSERT_EQ(ThreadPoolInUse(), nullptr);
    {
        const halftone::ThreadPoolScope forAll(&outer);
        EXPECT_EQ(OnAnotherThread(), &outer);
        {
            const halftone::ThreadPoolScope none(nullptr);
            EXPECT_EQ(ThreadPoolInUse(), nullptr);
            const halftone::ThreadPoolScope again(&inner);
            EXPECT_EQ(OnAnotherThread(), &inner);
        }
        EXPECT_EQ(ThreadPoolInUse(), &outer);
        {
            // A thread's own pool comes first, for that thread alone.
            const halftone::ThisThreadPoolScope mine(&own);
            EXPECT_EQ(ThreadPoolInUse(), &own);
            EXPECT_EQ(OnAnotherThread(), &outer);
            {
                const halftone::ThisThreadPoolScope mineAgain(&ownInner);
                EXPECT_EQ(ThreadPoolInUse(), &ownInner);
            }
            EXPECT_EQ(ThreadPoolInUse(), &own);
        }
        EXPECT_EQ(ThreadPoolInUse(), &outer);
    }
    EXPECT_EQ(ThreadPoolInUse(), nullptr);
    EXPECT_EQ(OnAnotherThread(), nullptr);
}

}  // namespace
