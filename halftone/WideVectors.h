// The diffusion row steps on the widest vectors the processor has: each step is compiled twice,
// for AVX2 and for any x86-64 (once elsewhere), and the copy is chosen when it is called. The
// arithmetic is the same integer arithmetic either way, so are the bytes; only the loops that
// vectorise, the spreading of errors onto the next row above all, take twice the lanes.
#pragma once

namespace halftone {

// Whether the AVX2 copies run: where the processor has AVX2, unless turned off.
bool WideVectors();

// Off runs the plain copies everywhere (the tests run both); on again only where AVX2 is there.
void UseWideVectors(bool on);

namespace wide_detail {

// Each copy starts on a cache line, so that where its loops fall does not move with unrelated code
// elsewhere in the program: the same instructions 32 bytes further on ran some 2 % slower.

#if defined(__x86_64__)
template <typename Step>
[[gnu::noinline, gnu::target("avx2"), gnu::aligned(64)]] void Wide(const Step& step) {
    step();
}
#endif

template <typename Step>
[[gnu::noinline, gnu::aligned(64)]] void Plain(const Step& step) {
    step();
}

}  // namespace wide_detail

// Runs step() in the copy for this processor. The step and all it calls in its loops must be
// always inlined, so that each copy compiles them for its own target; both copies stay out of
// line, which keeps the loop's registers its own.
template <typename Step>
void OnWidestVectors(const Step& step) {
#if defined(__x86_64__)
    if (WideVectors()) return wide_detail::Wide(step);
#endif
    wide_detail::Plain(step);
}

}  // namespace halftone
