// CMyDIB: one picture read from a 24-bit BMP file, its stored rows and its work image.
//
// The stored rows are kept exactly as the file holds them (bottom line first, fill bytes up to
// a multiple of 4). The work image is the same picture top-down with rows of exactly width × 3
// bytes (blue, green, red), which is what every halftoning method rewrites in place.
//
// Load and Read return 1 on success and 0 on failure; GetLastError then says why. Only an
// unopenable file is shown to the user (through platform::ShowMessage); the other failures are
// silent and leave their reason in GetLastError. Pictures the methods cannot process are refused:
// OS/2 information headers of 12 and 16 bytes, anything but 24 bits per pixel, a negative width
// or height, compressed rows, a row block over 4 GiB, and a file shorter than the rows it
// announces (checked before anything is allocated).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/BmpFormat.h"
#include "platform/File.h"
#include "platform/LargeBlock.h"

namespace image {

enum class LoadFailure {
    kNone,
    kCannotOpen,   // the file could not be opened
    kNotBmp,       // no "BM" signature, or the file header is short
    kTruncated,    // a header, the colour table or the rows end early
    kUnsupported,  // a valid BMP the methods cannot process
    kTooLarge,     // the row block does not fit the 32-bit computation
    kInputOutput,  // the file layer reported an error
    kOutOfMemory,
};

struct LoadError {
    LoadFailure kind = LoadFailure::kNone;
    std::string message;  // short, for a person: what was claimed and what was found
};

class CMyDIB {
public:
    CMyDIB() = default;
    virtual ~CMyDIB() = default;
    CMyDIB(const CMyDIB&) = delete;
    CMyDIB& operator=(const CMyDIB&) = delete;

    // Opens path, reads it and closes it. An unopenable file shows "Unable to open file: " and the
    // path as given.
    int Load(const std::string& path);
    // Reads a BMP starting at the file's current position; leaves the file open.
    int Read(platform::File& file);

    // Copies the stored rows into the work image, reversing the row order; fill bytes stay out.
    void BitsToWork();
    // The exact inverse: copies the work image back; the fill bytes keep the values read.
    void WorkToBits();
    // For a caller done with the work image: its block goes back to the system now rather than
    // with the picture, so that what comes next (writing the file) can have that memory. GetWork()
    // is null, and BitsToWork and WorkToBits do nothing, until the next successful load.
    void ReleaseWork();

    // Need a successful load.
    const std::uint8_t* GetBMI() const { return m_pBMI.get(); }
    const std::uint8_t* GetBits() const { return m_pBits.get(); }
    std::uint8_t* GetWork() { return m_pWork.get(); }
    const std::uint8_t* GetWork() const { return m_pWork.get(); }
    std::int32_t GetWidth() const;
    std::int32_t GetHeight() const;
    BitmapInfoHeader GetInfoHeader() const { return BitmapInfoHeader::Decode(m_pBMI.get()); }
    // Bytes in one stored row and in the whole block of stored rows.
    std::size_t GetStride() const;
    std::size_t GetBlockSize() const;

    const LoadError& GetLastError() const { return m_lastError; }

private:
    int Fail(LoadFailure kind, std::string message);
    // An error of the file layer: "read error: Is a directory".
    int FailIo(const char* operation, int error);
    // Reads the information header that follows the file header into info, in the 40-byte layout;
    // refuses the layouts it cannot read by their size.
    int ReadInfoHeader(platform::File& file, std::uint8_t (&info)[kInfoHeaderSize]);

    std::unique_ptr<std::uint8_t[]> m_pBMI;  // information header and colour table
    platform::LargeBlock m_pBits;            // stored rows, as in the file
    platform::LargeBlock m_pWork;            // work block; the work image is at its start
    LoadError m_lastError;
};

}  // namespace image
