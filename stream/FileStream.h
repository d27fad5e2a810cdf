// A 24-bit BMP, a PNG, a JPEG or a Netpbm picture rendered into a 24-bit BMP, a raw Netpbm file or
// a PNG a band of rows at a time, so that no whole picture is ever held (but what the decoder
// needs: half an interlaced PNG's rows, a progressive JPEG's coefficients): the bands are written
// to their places in the output, and read from theirs in a BMP (the bottom line comes first, so a
// band of lines is one run of bytes), or as their readers decode them. The output appears at its
// path whole or not at all (platform::ReplacingFile).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "image/OutputFormat.h"
#include "pipeline/RenderSpec.h"
#include "platform/ReplaceFile.h"
#include "resize/ResizePlan.h"

namespace stream {

struct StreamResult {
    enum Kind {
        kDone,
        // Nothing was written: the input is no plain bottom-up 24-bit BMP with all its rows, nor
        // a PNG, JPEG or Netpbm picture with a sound header (and a progressive JPEG's scans all
        // sound), or the output is no file that takes writes at offsets (a device, a FIFO). The
        // whole-picture path renders it, and tells of any fault in the input as it always has.
        kNotStreamed,
        kCannotRead,   // the input failed part of the way through; message: the reader's reason
        kNoMemory,     // for the bands or the method's rows
        kCannotWrite,  // message: the file layer's reason
        kRefused,      // the format cannot hold the result (PBM, PGM); message: why, and what fits
    } kind = kDone;
    std::string message;
    std::int32_t width = 0, height = 0;
    double methodMs = 0;          // the method's own time, when done
    std::uint64_t fileBytes = 0;  // the output's size, when done
};

// The bytes WritePicture writes in format (one StreamWrites takes) after ProcessPicture on the
// loaded input, or its refusal; whether to call it is StreamOrHold's to say
// (stream/StreamOrHold.h). A PNG takes its form from the colours the method can write
// (pipeline::PossibleColours) rather than from those the result has: the bytes WritePicture
// writes where the two agree. A result with a colour outside them is not streamed (the
// whole-picture path renders it again). bandRows 0 takes BandRowsFor's; any other must suit the
// method (BandRowsSuit). With a frame, the input is first brought to it as
// resize::ResizePicture brings the held picture, its rows read once, in order.
StreamResult RenderFileStream(const std::string& input, const platform::Destination& output,
                              image::OutputFormat format, const pipeline::RenderSpec& renderSpec,
                              std::int32_t bandRows = 0,
                              const std::optional<resize::Frame>& frame = std::nullopt);

}  // namespace stream
