// The worker threads the methods share their work out on.
//
// One convention for pools: code that needs one takes it as an argument, except the methods,
// whose signatures are fixed. They find the pool of the scope they run in: a ThreadPoolScope (or
// ThisThreadPoolScope) that the caller holds around them, and that puts back what was there
// before when it ends, so no pool outlives its scope. Outside every scope a method runs on the
// calling thread alone. The bytes a method writes never depend on the pool or its size.
#pragma once

namespace parallel {
class ThreadPool;
}

namespace halftone {

// Gives pool (null for none) to every method call that starts while this lives, on any thread.
// Scopes nest and must end in the order opposite to the one they began in: meant for a program's
// or a test's main thread.
class ThreadPoolScope {
public:
    explicit ThreadPoolScope(parallel::ThreadPool* pool);
    ~ThreadPoolScope();
    ThreadPoolScope(const ThreadPoolScope&) = delete;
    ThreadPoolScope& operator=(const ThreadPoolScope&) = delete;

private:
    parallel::ThreadPool* m_previous;
};

// As above for the method calls of the calling thread alone, in place of the one for all (null
// leaves that one in use): renders
// that run side by side each give their methods a pool of their own, so that none waits for
// another's job to free the workers.
class ThisThreadPoolScope {
public:
    explicit ThisThreadPoolScope(parallel::ThreadPool* pool);
    ~ThisThreadPoolScope();
    ThisThreadPoolScope(const ThisThreadPoolScope&) = delete;
    ThisThreadPoolScope& operator=(const ThisThreadPoolScope&) = delete;

private:
    parallel::ThreadPool* m_previous;
};

// The calling thread's own pool, else the pool for all, else null.
parallel::ThreadPool* ThreadPoolInUse();

}  // namespace halftone
