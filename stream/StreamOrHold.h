// Whether a render goes from file to file a band of rows at a time, or holds the picture: decided
// here alone, from what the input's header says, where the output goes and what the run needs of
// the result. The stream still declines a file that is not what its header promised (a header
// unsound further on, a file changed since), and the picture is then held.
#pragma once

#include <string_view>

#include "image/HeaderFacts.h"
#include "image/OutputFormat.h"

namespace stream {

struct RenderFacts {
    // What the run needs of the result.
    bool method = false;   // a method runs (none: the picture itself is written)
    bool figures = false;  // it is measured against the picture the method was given
    bool crop = false;     // a part of it is kept (for a contact sheet)
    // The input: a file read by name (not standard input, already held), and its header.
    bool inputIsFile = false;
    image::HeaderFacts header;
    // The output: a file that takes writes at offsets (not none, standard output, a device or a
    // FIFO), and its format.
    bool outputIsFile = false;
    image::OutputFormat format = image::OutputFormat::kPng;
    // The colours the method can write are known beforehand (pipeline::PossibleColours): a PNG
    // written a band at a time takes its form from them.
    bool coloursKnown = false;
};

enum class Holding {
    kStream,    // from the input file to the output file a band of rows at a time
    kHeldRows,  // the picture held as stored, the method run on it band by band
    kHeldWork,  // the picture held and turned into the work image, whole
};

struct HoldingChoice {
    Holding holding;
    std::string_view why;  // for people: the first condition that decided it
};

HoldingChoice StreamOrHold(const RenderFacts& facts);

// Whether the stream writes the format a band at a time.
bool StreamWrites(image::OutputFormat format);

}  // namespace stream
