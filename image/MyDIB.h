// CMyDIB: one picture read from a file, its stored rows and its work image.
//
// Read is the one entry point for every picture Quenby takes: it tells the format from the
// file's first bytes (BMP, PNG, JPEG, Netpbm) and always ends with the layout of a 24-bit BMP.
// A 24-bit BMP's stored rows are kept exactly as the file holds them (bottom line first, fill
// bytes up to a multiple of 4); every other picture is decoded into stored rows of that form,
// with an information header that describes them. The work image is the same picture top-down
// with rows of exactly width × 3 bytes (blue, green, red), which every method rewrites in place.
//
// Load and Read return 1 on success and 0 on failure; GetLastError then says why. The reader
// shows nothing itself: each caller tells its user (a message box, standard error) in its way.
// A failure leaves no picture: never half of one. Refused are, among others, OS/2 headers of 16
// bytes, a negative width, compressed 24-bit rows, and any picture whose 24-bit rows would exceed
// 4 GiB or that is shorter than the data it announces (checked before anything is allocated).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/BmpFormat.h"
#include "platform/File.h"
#include "platform/LargeBlock.h"

namespace parallel {
class ThreadPool;
}

namespace image {

class DecodedPicture;

enum class LoadFailure {
    kNone,
    kCannotOpen,   // the file could not be opened
    kNotPicture,   // no signature of a format Quenby reads, or a BMP file header that is short
    kTruncated,    // a header, the colour table or the rows end early
    kUnsupported,  // a valid BMP the methods cannot process
    kTooLarge,     // the row block does not fit the 32-bit computation
    kCorrupt,      // the data is damaged part of the way through
    kInputOutput,  // the file layer reported an error
    kOutOfMemory,
};

struct LoadError {
    LoadFailure kind = LoadFailure::kNone;
    std::string message;  // short, for a person: what was claimed and what was found
};

// "Unable to open file: " and the path as given: the dialog's text for an unopenable file, which
// the kCannotOpen message follows with the reason.
std::string UnableToOpenText(const std::string& path);

class CMyDIB {
public:
    CMyDIB() = default;
    virtual ~CMyDIB() = default;
    CMyDIB(const CMyDIB&) = delete;
    CMyDIB& operator=(const CMyDIB&) = delete;

    // Opens path, reads it and closes it.
    int Load(const std::string& path);
    // Reads a picture starting at the file's current position; leaves the file open.
    int Read(platform::File& file);
    // Whether the reads that follow keep a JPEG's or PNG's rows as stored rather than turning
    // them as its EXIF orientation says (image/ExifOrientation.h), which they do by default.
    void KeepStoredOrientation(bool keep) { m_keepOrientation = keep; }
    // Takes a decoded picture (a resized one) as if it had been read; 0 with its error if it
    // failed.
    int Take(DecodedPicture&& picture) { return TakeDecoded(std::move(picture)); }

    // Takes other's header, with stored rows of zeros and no work image: room for a render's own
    // rows of a picture decoded once for many. Returns 0, with the error set, for no memory.
    int ShapeOf(const CMyDIB& other);

    // Copies the stored rows into the work image, reversing the row order; fill bytes stay out.
    // With a pool, bands of rows go on its threads: a picture of many megabytes copies, and takes
    // the fresh pages of its work block, several times as fast. The bytes are the same.
    void BitsToWork(parallel::ThreadPool* pool = nullptr);
    // The exact inverse: copies the work image back; the fill bytes keep the values read.
    void WorkToBits(parallel::ThreadPool* pool = nullptr);
    // For a caller done with the work image: its block goes back to the system now rather than
    // with the picture, so that what comes next (writing the file) can have that memory. GetWork()
    // is null, and BitsToWork and WorkToBits do nothing, until the next successful load.
    void ReleaseWork();

    // Need a successful load.
    const std::uint8_t* GetBMI() const { return m_pBMI.get(); }
    const std::uint8_t* GetBits() const { return m_pBits.get(); }
    std::uint8_t* GetBits() { return m_pBits.get(); }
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
    int ReadBmp(platform::File& file, std::uint64_t start);
    // Takes a decoded picture's rows as the stored rows, under a 24-bit header.
    int TakeDecoded(DecodedPicture&& picture);
    int Fail(LoadFailure kind, std::string message);
    // An error of the file layer: "read error: Is a directory".
    int FailIo(const char* operation, int error);
    // Reads the information header that follows the file header into info, in the 40-byte layout;
    // refuses the layouts it cannot read by their size. Returns 1, 0 on failure, or kOtherLayout
    // for the OS/2 12-byte layout, which only ReadBmpVariant reads.
    static constexpr int kOtherLayout = 2;
    int ReadInfoHeader(platform::File& file, std::uint8_t (&info)[kInfoHeaderSize]);

    std::unique_ptr<std::uint8_t[]> m_pBMI;  // information header and colour table
    platform::LargeBlock m_pBits;            // stored rows, as in the file
    platform::LargeBlock m_pWork;            // work block; the work image is at its start
    LoadError m_lastError;
    bool m_keepOrientation = false;
};

}  // namespace image
