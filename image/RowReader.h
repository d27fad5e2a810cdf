// A picture read a row at a time, top-down, for pictures too large to hold: what the PNG, JPEG
// and Netpbm row readers share, so that the stream takes any of them alike.
#pragma once

#include <cstdint>
#include <utility>

#include "image/MyDIB.h"

namespace image {

class RowReader {
public:
    virtual ~RowReader() = default;

    // The header was read and rows may be read; otherwise Error() says why not.
    bool Ok() const { return m_ok; }
    const LoadError& Error() const { return m_error; }
    // Need a header read.
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // The stored orientation the header gives (image/ExifOrientation.h); the rows come as stored.
    virtual int Orientation() const { return 1; }

    // The next row into width × 3 bytes (blue, green, red); false, with Error() set, when the
    // file fails there, and for every row after.
    bool Read(std::uint8_t* bgr) {
        if (!m_ok) return false;
        m_ok = NextRow(bgr, m_error);
        return m_ok;
    }

protected:
    // The reader's constructor says how its header went.
    void Admit() { m_ok = true; }
    void Refuse(LoadError error) { m_error = std::move(error); }

private:
    // One row; false with error set when the file fails there.
    virtual bool NextRow(std::uint8_t* bgr, LoadError& error) = 0;

    bool m_ok = false;
    LoadError m_error;
};

}  // namespace image
