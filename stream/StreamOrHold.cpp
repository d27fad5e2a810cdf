/*
 * Rules out streaming by an ordered table of conditions, each with the way of holding it calls for
 * and its reason; a render that meets none of them is streamed.
 */
#include "stream/StreamOrHold.h"

namespace stream {

HoldingChoice StreamOrHold(const RenderFacts& f) {
    struct Condition {
        bool holds;
        Holding holding;
        // Handed on to the caller, so it must view text that outlives this call, as the literals
        // below do.
        std::string_view why;
    };
    // The first that holds decides; the work image's needs come before the stream's.
    const Condition conditions[] = {
        {!f.method, Holding::kHeldWork, "no method: the picture itself is written"},
        {f.figures, Holding::kHeldWork, "the figures compare the result with the picture given"},
        {f.crop, Holding::kHeldWork, "a crop of the result is kept"},
        {!f.inputIsFile, Holding::kHeldRows, "the input is held already"},
        {!f.header.streams, Holding::kHeldRows, "the input's header is not one the stream reads"},
        {!f.outputIsFile, Holding::kHeldRows, "the output takes no writes at offsets"},
        {!StreamWrites(f.format), Holding::kHeldRows, "the format is encoded whole"},
        {f.format == image::OutputFormat::kPng && !f.coloursKnown, Holding::kHeldRows,
         "a PNG's form comes before its rows, and the method's colours are not known"},
    };
    // Order matters when several hold: a crop of a picture from standard input gives kHeldWork,
    // since the crop's entry precedes the input's.
    for (const Condition& condition : conditions)
        if (condition.holds) return {condition.holding, condition.why};
    return {Holding::kStream, "file to file, a band of rows at a time"};
}

bool StreamWrites(image::OutputFormat format) {
    switch (format) {
        case image::OutputFormat::kBmp:
        case image::OutputFormat::kPbm:
        case image::OutputFormat::kPgm:
        case image::OutputFormat::kPpm:
        case image::OutputFormat::kPng:  // in the form of the colours the method can write
            return true;
    }
    // Reached by formats not listed above, which StreamOrHold then sends to kHeldRows.
    return false;
}

}  // namespace stream
