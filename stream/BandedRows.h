// The band loop: stored rows (bottom line first, stride bytes apart, as CMyDIB and a 24-bit BMP
// hold them) fetched a band at a time, turned into work rows, processed and put back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/MyDIB.h"
#include "pipeline/ProcessPicture.h"
#include "stream/BandMethod.h"

namespace stream {

// Where the bands' stored rows come from and go back to.
class StoredBands {
public:
    virtual ~StoredBands() = default;
    // The stored rows of the picture's lines top..top + count − 1 (counted from the top), as
    // stored: line top + count − 1 first; null when they cannot be had.
    virtual std::uint8_t* Fetch(std::int32_t top, std::int32_t count) = 0;
    // Puts back the rows the last Fetch gave, rewritten; false when that fails.
    virtual bool Store(std::int32_t top, std::int32_t count) = 0;
};

enum class BandsOutcome {
    kDone,
    kNoMemory,  // for the band of work rows or the method's rows: nothing was fetched or stored
    kFailed,    // a Fetch or a Store failed, and the loop stopped there
};

// Runs method over the picture's bands of bandRows rows (the last one shorter), top to bottom:
// each fetched, copied into work rows with the fill bytes left out, processed, copied back over
// the same stored bytes (the fill bytes keep what was fetched) and stored.
BandsOutcome RunBands(StoredBands& rows, BandMethod& method, std::int32_t width,
                      std::int32_t height, std::size_t stride, std::int32_t bandRows);

// What ProcessPicture does to a loaded picture, the same bytes, but band by band in the stored
// rows themselves: the work image is never touched, so it costs no memory. bandRows 0 takes
// BandRowsFor's; any other must suit the method (BandRowsSuit). methodMs, when given, receives
// the method's own time, the gray pass left out.
pipeline::Applied ProcessInBands(image::CMyDIB& picture, const pipeline::ProcessSettings& settings,
                                 std::int32_t bandRows = 0, double* methodMs = nullptr);

}  // namespace stream
