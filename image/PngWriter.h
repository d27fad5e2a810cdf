// Encodes stored rows as a PNG file in the smallest exact form: 1-bit grayscale for black and
// white, an indexed palette of 1, 2, 4 or 8 bits for at most 256 colours, 8-bit RGB otherwise.
// The whole picture at once, or a band of rows at a time in a form fixed before the first row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/ColourSurvey.h"
#include "image/EncodedFile.h"
#include "image/StoredRows.h"

namespace image {

// colours must be the survey of rows. Compression runs on pool's threads when there is one; the
// bytes do not depend on them. Refused: a picture without pixels (PNG has none), no memory.
EncodedFile EncodePng(const StoredRows& rows, const PictureColours& colours,
                      parallel::ThreadPool* pool);

// A PNG written as its rows come, so that no whole picture is held: the bytes EncodePng gives for
// a picture whose survey is colours, however its rows are cut into bands. The image data is cut
// into strips by the picture alone, and each band's whole strips are compressed on pool's threads
// and given out, the strip it ends in kept (about 64 KiB) until the next band completes it.
class PngRowsEncoder {
public:
    enum class Added {
        kDone,
        kOutsideForm,  // a pixel has a colour the form cannot hold; nothing more is taken
        kNoMemory,
    };

    // For a width × height picture in the form EncodePng takes for colours. With checked, every
    // pixel is first found among colours' (a form fixed before the rows came may be wrong);
    // without, they must be there. Refusal() says why there is no file.
    PngRowsEncoder(std::int32_t width, std::int32_t height, const PictureColours& colours,
                   parallel::ThreadPool* pool, bool checked);
    ~PngRowsEncoder();
    PngRowsEncoder(const PngRowsEncoder&) = delete;
    PngRowsEncoder& operator=(const PngRowsEncoder&) = delete;

    // Empty unless the picture cannot be a PNG file (no pixels, no memory).
    const std::string& Refusal() const;
    // The signature and the chunks before the image data.
    const std::vector<std::uint8_t>& Header() const;

    // The next rows, top-down, all of the picture's width: appends to out the chunks of the strips
    // they complete, and once the last row is in, the end of the file. After anything but kDone
    // nothing more is taken.
    Added Add(const StoredRows& band, std::vector<std::uint8_t>& out);

private:
    class State;
    std::unique_ptr<State> m_state;
};

}  // namespace image
