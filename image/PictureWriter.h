// Writing a picture's stored rows to a file in any format Quenby writes: the one entry point of
// the command-line tool and the dialog.
#pragma once

#include <string>

#include "image/EncodedFile.h"
#include "image/MyDIB.h"
#include "image/OutputFormat.h"
#include "platform/ReplaceFile.h"

namespace parallel {
class ThreadPool;
}

namespace image {

enum class WriteFailure {
    kNone,
    kRefused,      // the picture does not go into the format (or no memory to encode it)
    kInputOutput,  // the file could not be written
};

struct WriteResult {
    WriteFailure kind = WriteFailure::kNone;
    std::string message;  // for a person, without the path
};

// Encoding and compression run on pool's threads, or on the calling thread alone when pool is
// null; the bytes are the same either way.
//
// BMP: 24 bits, the 54-byte headers. PNG: 1-bit grayscale for black and white, a palette of 1 to
// 8 bits for at most 256 colours, 8-bit RGB otherwise. PBM, PGM, PPM: raw; PBM only for black and
// white, PGM only for gray. The picture must be loaded.
EncodedFile EncodePicture(const CMyDIB& picture, OutputFormat format,
                          parallel::ThreadPool* pool = nullptr);

// Encodes and writes the destination whole or not at all: on any failure a file already there
// stays as it was.
WriteResult WritePicture(const CMyDIB& picture, const platform::Destination& destination,
                         OutputFormat format, parallel::ThreadPool* pool = nullptr);

}  // namespace image
