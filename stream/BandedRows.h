// The band loop: stored rows (bottom line first, stride bytes apart, as CMyDIB and a 24-bit BMP
// hold them) fetched a band at a time, turned into work rows, processed and put back; the
// fetching and putting back of neighbouring bands run beside the method.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/MyDIB.h"
#include "pipeline/RenderRows.h"
#include "pipeline/RenderSpec.h"
#include "stream/BandHeight.h"

namespace stream {

// Where the bands' stored rows come from and go back to. The bands are fetched in order, one
// call at a time, and stored in order, one call at a time, but a Fetch may run on another thread
// beside a Store (of an earlier band), and neither on the thread that runs the loop.
class StoredBands {
public:
    virtual ~StoredBands() = default;
    // Whether Fetch gives the rows where they already are (a loaded picture), rather than in a
    // place of the loop's.
    virtual bool InPlace() const = 0;
    // The stored rows of the picture's lines top..top + count − 1 (counted from the top), as
    // stored: line top + count − 1 first. Unless InPlace, they are put in place (room for the
    // band height's stored rows, zeroed before its first band, and of the bytes the loop puts
    // there later only each row's first width × 3) and place is returned. Null when they cannot
    // be had.
    virtual std::uint8_t* Fetch(std::int32_t top, std::int32_t count, std::uint8_t* place) = 0;
    // Puts back the rows stored, which the Fetch of the same band gave, rewritten; false when
    // that fails.
    virtual bool Store(std::int32_t top, std::int32_t count, const std::uint8_t* stored) = 0;
};

enum class BandsOutcome {
    kDone,
    kNoMemory,  // for the bands of work rows or the method's rows: nothing was fetched or stored
    kFailed,    // a Fetch or a Store failed, and the loop stopped there
};

// Runs render over the picture's bands of bandRows rows (the last one shorter), top to bottom:
// each fetched, copied into work rows with the fill bytes left out, processed, copied back over
// the same stored bytes (the fill bytes keep what was fetched) and stored. The method runs on the
// calling thread; the fetches with their copies run on a thread of the loop's and the stores with
// theirs on another, so that a few bands are in hand at once (unless there is one band, or a
// threshold method's rows are in place: then all run in turn on the calling thread). A band is
// stored only once every band above it was; after a failed Fetch the bands above it are still
// processed and stored, as in a plain loop, while after a failed Store a few bands below it may
// have been fetched already. So the first failure in the plain loop's order (a band's Fetch, its
// Store, the next band's Fetch) is a failed Store when any Store failed.
BandsOutcome RunBands(StoredBands& rows, pipeline::RenderRows& render, std::int32_t width,
                      std::int32_t height, std::size_t stride, std::int32_t bandRows);

// What ProcessPicture does to a loaded picture, the same bytes, but band by band in the stored
// rows themselves: the work image is never touched, so it costs no memory. bandRows 0 takes
// BandRowsFor's; any other must suit the method (BandRowsSuit). methodMs, when given, receives
// the method's own time, the gray pass left out.
pipeline::Applied ProcessInBands(image::CMyDIB& picture, const pipeline::RenderSpec& renderSpec,
                                 std::int32_t bandRows = 0, double* methodMs = nullptr);

}  // namespace stream
