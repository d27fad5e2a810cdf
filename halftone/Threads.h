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

// Installs pool (null to undo) for the method calls of the calling thread alone, in place of the
// one above: renders that run side by side each give their methods a pool of their own, so that
// none waits for another's job to free the workers.
void UseThreadPoolOnThisThread(parallel::ThreadPool* pool);

// The calling thread's own pool, else the pool installed for all, else null.
parallel::ThreadPool* ThreadPoolInUse();

}  // namespace halftone
