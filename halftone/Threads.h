// The worker threads the methods share their work out on.
//
// The program makes one pool at start (parallel::ThreadsFromEnvironment() says how large) and
// installs it here, before any method runs, keeping it alive as long as one may run; the methods
// keep their signatures and find it here. With none installed, the start, every method runs on
// the calling thread alone. The bytes a method writes never depend on the pool or its size.
#pragma once

namespace parallel {
class ThreadPool;
}

namespace halftone {

// Installs pool (null for none) for every method call that starts from now on.
void UseThreadPool(parallel::ThreadPool* pool);

// The pool installed, or null.
parallel::ThreadPool* ThreadPoolInUse();

}  // namespace halftone
