// The entry point for every picture, the 24-bit BMP reader, and the conversions between stored
// rows and the work image.
#include "image/MyDIB.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "image/BmpVariantReader.h"
#include "image/DecodedPicture.h"
#include "image/ExifOrientation.h"
#include "image/Formats.h"
#include "image/Orientation.h"
#include "parallel/ThreadPool.h"

namespace image {
namespace {

// Gives null where memory runs out, so callers must test the result. The bytes are not
// initialised.
std::unique_ptr<std::uint8_t[]> Allocate(std::size_t size) {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

// Calls rows(first, end) over bands of rows that together cover 0..height − 1 once each, on pool's
// threads when there is one; a few bands per thread, so that one the machine holds back delays
// only a small one.
template <typename Rows>
void InRowBands(parallel::ThreadPool* pool, std::size_t height, const Rows& rows) {
    if (pool == nullptr || pool->Threads() == 1 || height < 2) return rows(0, height);
    // For 100 rows and 4 threads this asks for 16 bands, and rounding up makes them 7 rows each.
    const std::size_t bands = std::min<std::size_t>(height, 4 * pool->Threads());
    const std::size_t size = (height + bands - 1) / bands;
    // The count is worked out again from the rounded size: 100 rows in bands of 7 need 15, the
    // last one covering 98 to 99. A 16th would start at row 105, past the end. The lambda refers
    // to locals of this call, so ForEach must not return before every band is done.
    pool->ForEach(static_cast<int>((height + size - 1) / size), [&](int band) {
        const std::size_t first = static_cast<std::size_t>(band) * size;
        rows(first, std::min(height, first + size));
    });
}

std::string Plural(std::uint64_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

// Why a 24-bit BMP on this path is not a plain one, in the order the reader has always told it.
std::string WhyNotPlain(const BitmapInfoHeader& ih) {
    if (ih.biBitCount != 24)
        return "not a 24-bit BMP (" + Plural(ih.biBitCount, "bit") + " per pixel)";
    // Tested before the signs of the sides, so a compressed file with a negative width is reported
    // as compressed.
    if (ih.biCompression != 0)
        return "compressed BMP (compression " + std::to_string(ih.biCompression) + ")";
    if (ih.biWidth < 0) return "negative width (" + std::to_string(ih.biWidth) + ")";
    if (ih.biHeight < 0)
        return "top-down BMP (negative height " + std::to_string(ih.biHeight) + ")";
    // Reached by elimination: with depth, compression and signs in order, the header's size is the
    // reason left to give.
    return "BMP header of " + std::to_string(ih.biSize) + " bytes is not supported";
}

}  // namespace

std::string UnableToOpenText(const std::string& path) {
    return "Unable to open file: " + path;
}

// Returns 0, the failure result of the loading methods, so that a caller can record the reason and
// leave in one statement. The picture's own blocks are not touched.
int CMyDIB::Fail(LoadFailure kind, std::string message) {
    m_lastError = {kind, std::move(message)};
    return 0;
}

int CMyDIB::FailIo(const char* operation, int error) {
    return Fail(LoadFailure::kInputOutput,
                std::string(operation) + " error: " + platform::DescribeError(error));
}

// Gives 1 on success and 0 on failure, with the reason in m_lastError. A failed load leaves the
// blocks of an earlier picture in place, since the readers replace them only at their very end.
int CMyDIB::Load(const std::string& path) {
    platform::OpenResult opened = platform::OpenForReading(path);
    if (!opened.file)
        return Fail(LoadFailure::kCannotOpen,
                    UnableToOpenText(path) + " (" + platform::DescribeError(opened.error) + ")");
    const int result = Read(*opened.file);
    opened.file->Close();
    return result;
}

// Gives 0 after a failure it has recorded, 1 with all 40 bytes in info, or kOtherLayout for the
// 12-byte OS/2 header, of which only the size field has been read. ReadBmp rewinds in that last
// case, so the file position left behind does not matter.
int CMyDIB::ReadInfoHeader(platform::File& file, std::uint8_t (&info)[kInfoHeaderSize]) {
    const auto shortHeader = [this](std::size_t count) {
        return Fail(LoadFailure::kTruncated,
                    "information header is short (" + std::to_string(count) + " of 40 bytes)");
    };
    // The size field comes first in every layout and says which layout follows.
    platform::ReadResult got = file.Read(info, 4);
    if (got.error != 0) return FailIo("read", got.error);
    if (got.count < 4) return shortHeader(got.count);
    const std::uint32_t size = ReadLe32(info + InfoHeaderAt::biSize);
    switch (size) {
        case kOs2InfoHeaderSize:
            return kOtherLayout;
        case kOs2ShortInfoHeaderSize:
            return Fail(LoadFailure::kUnsupported,
                        "BMP header of 16 bytes (OS/2 2.x) is not supported");
        default:
            // Read as 40 bytes whatever the size says: longer headers begin with these fields.
            got = file.Read(info + 4, kInfoHeaderSize - 4);
            if (got.error != 0) return FailIo("read", got.error);
            // The 4 bytes of the size field count as read: 10 more bytes are reported as 14 of 40.
            if (got.count < kInfoHeaderSize - 4) return shortHeader(4 + got.count);
            return 1;
    }
}

// Peeks at the signature, goes back and hands the file to the format's decoder. The picture may
// begin anywhere in the file, so the position on entry is kept as its start.
int CMyDIB::Read(platform::File& file) {
    const std::uint64_t start = file.GetPosition();
    std::uint8_t signature[kSignatureBytes];
    const platform::ReadResult got = file.Read(signature, sizeof signature);
    if (got.error != 0) return FailIo("read", got.error);
    // The decoders read from the current position and expect the signature there, so the seek has
    // to come before the dispatch.
    if (const int error = file.Seek(start); error != 0) return FailIo("seek", error);
    // Covers only the bytes that were read; the rest of signature is uninitialised when the file
    // is shorter.
    const std::span<const std::uint8_t> head(signature, got.count);
    const ReadFormat* format = ReadFormatOf(head);
    if (format == nullptr) return Fail(LoadFailure::kNotPicture, DescribeUnreadable(head));
    if (format->decode == nullptr) return ReadBmp(file, start);
    return TakeDecoded(format->decode(file));
}

// Takes over a decoder's rows as the current picture, turned upright unless m_keepOrientation is
// set. The members change only after both allocations have succeeded, so a failure leaves the
// earlier picture whole.
int CMyDIB::TakeDecoded(DecodedPicture&& decoded) {
    // Read before decoded is moved from on the next line.
    const int orientation = m_keepOrientation ? kStoredOrientation : decoded.m_orientation;
    DecodedPicture picture = Oriented(std::move(decoded), orientation);
    // The decoder's own refusal is caught here as well, not before the turn, so Oriented has to
    // pass a failed picture through with its error.
    if (picture.Failed()) {
        m_lastError = picture.Error();
        return 0;
    }
    std::unique_ptr<std::uint8_t[]> header = Allocate(kInfoHeaderSize);
    platform::LargeBlock work = platform::AllocateLargeBlock(picture.BlockSize());
    if (!header || !work) return Fail(LoadFailure::kOutOfMemory, "out of memory");
    // The header of a 24-bit BMP holding these rows, as if the file had been one.
    using At = InfoHeaderAt;
    std::uint8_t* h = header.get();
    // Fields not written below, the compression among them, must read as 0, and Allocate does not
    // clear its bytes.
    std::memset(h, 0, kInfoHeaderSize);
    WriteLe32(h + At::biSize, kInfoHeaderSize);
    WriteLe32(h + At::biWidth, static_cast<std::uint32_t>(picture.Width()));
    WriteLe32(h + At::biHeight, static_cast<std::uint32_t>(picture.Height()));
    WriteLe16(h + At::biPlanes, 1);
    WriteLe16(h + At::biBitCount, 24);
    WriteLe32(h + At::biSizeImage, static_cast<std::uint32_t>(picture.BlockSize()));
    WriteLe32(h + At::biXPelsPerMeter, static_cast<std::uint32_t>(picture.m_resolution.x));
    WriteLe32(h + At::biYPelsPerMeter, static_cast<std::uint32_t>(picture.m_resolution.y));

    // Nothing from here on can fail, so header, rows and work image change together. TakeRows
    // comes after the last use of the picture's sizes.
    m_pBMI = std::move(header);
    m_pBits = picture.TakeRows();
    m_pWork = std::move(work);
    m_lastError = {};
    return 1;
}

// Reads a plain 24-bit BMP without converting its rows, and hands other depths, the OS/2 header
// and top-down 24-bit files to ReadBmpVariant. The new blocks stay in locals until the last row
// byte is in.
int CMyDIB::ReadBmp(platform::File& file, std::uint64_t start) {
    std::uint8_t fileHeader[kFileHeaderSize];
    platform::ReadResult got = file.Read(fileHeader, sizeof fileHeader);
    if (got.error != 0) return FailIo("read", got.error);
    if (got.count < sizeof fileHeader)
        return Fail(LoadFailure::kNotPicture, "not a BMP file (" + Plural(got.count, "byte") +
                                                  ", the file header alone takes 14)");
    const BitmapFileHeader fh = BitmapFileHeader::Decode(fileHeader);
    if (fh.bfType != kBmpSignature)
        return Fail(LoadFailure::kNotPicture, "not a BMP file (no \"BM\" signature)");

    std::uint8_t infoHeader[kInfoHeaderSize];
    const int layout = ReadInfoHeader(file, infoHeader);
    if (layout == 0) return 0;
    const BitmapInfoHeader ih = BitmapInfoHeader::Decode(infoHeader);
    // Plain 24-bit rows keep this path, results and refusals byte for byte; every other layout
    // is decoded into 24-bit rows.
    const bool topDown24 =
        ih.biBitCount == 24 && ih.biCompression == 0 && ih.biWidth >= 0 && ih.biHeight < 0;
    if (layout == kOtherLayout || ih.biBitCount != 24 || topDown24) {
        // The variant reader begins at the file header, which has been read past by now.
        if (const int error = file.Seek(start); error != 0) return FailIo("seek", error);
        return TakeDecoded(ReadBmpVariant(file));
    }

    const std::uint32_t entries = ColourTableEntries(ih.biBitCount);
    const std::size_t tableBytes = 4u * entries;
    // Header and colour table share one block, the table directly after the 40 bytes. ShapeOf
    // works out the same length when it copies the block, so the two must change together.
    std::unique_ptr<std::uint8_t[]> header = Allocate(kInfoHeaderSize + tableBytes);
    if (!header) return Fail(LoadFailure::kOutOfMemory, "out of memory");
    std::memcpy(header.get(), infoHeader, kInfoHeaderSize);
    if (tableBytes > 0) {
        got = file.Read(header.get() + kInfoHeaderSize, tableBytes);
        if (got.error != 0) return FailIo("read", got.error);
        if (got.count < tableBytes)
            return Fail(LoadFailure::kTruncated, "colour table is short (" +
                                                     std::to_string(got.count) + " of " +
                                                     std::to_string(tableBytes) + " bytes)");
    }

    if (!IsPlain24BitBmp(ih)) return Fail(LoadFailure::kUnsupported, WhyNotPlain(ih));

    // Works out the padded size of all rows: 5 x 2 pixels take 15 bytes a row, padded to 16, so 32
    // in all. The cast needs a height of 0 or more, as a negative one would wrap to a huge count.
    const std::uint64_t blockSize =
        StrideOf(ih.biBitCount, ih.biWidth) * static_cast<std::uint64_t>(ih.biHeight);
    const std::string claim =
        std::to_string(ih.biWidth) + " x " + std::to_string(ih.biHeight) + " pixels";
    if (blockSize > std::numeric_limits<std::uint32_t>::max())
        return Fail(LoadFailure::kTooLarge, "picture too large: " + claim + " need " +
                                                std::to_string(blockSize) +
                                                " bytes of rows, more than 4 GiB");
    if (auto refused = SizeAdmission::Ask("BMP: header", ih.biWidth, ih.biHeight))
        return Fail(refused->kind, refused->message);

    // Checked before allocating, so a tiny file cannot make the reader reserve gigabytes.
    const std::uint64_t rowsAt = start + fh.bfOffBits;
    // Measured from offset 0 because rowsAt is a position in the whole file.
    const FileBytes fileBytes = FileBytesFrom(file, 0);
    if (fileBytes.error) return Fail(fileBytes.error->kind, fileBytes.error->message);
    const std::uint64_t length = fileBytes.bytes;
    // The first test keeps length - rowsAt from wrapping below zero. With rows at 54 and a block
    // of 32, a file of 86 bytes is just long enough and one of 85 is refused.
    if (rowsAt > length || length - rowsAt < blockSize)
        return Fail(LoadFailure::kTruncated, "pixel rows are short: " + claim + " need " +
                                                 std::to_string(blockSize) + " bytes at offset " +
                                                 std::to_string(fh.bfOffBits) + ", the file has " +
                                                 Plural(length, "byte"));

    platform::LargeBlock bits = platform::AllocateLargeBlock(blockSize);
    // The work image holds rows without padding, so a block the size of the stored rows is always
    // enough.
    platform::LargeBlock work = platform::AllocateLargeBlock(blockSize);
    if (!bits || !work) return Fail(LoadFailure::kOutOfMemory, "out of memory for " + claim);

    if (const int error = file.Seek(rowsAt); error != 0) return FailIo("seek", error);
    got = file.Read(bits.get(), blockSize);
    if (got.error != 0) return FailIo("read", got.error);
    // The length check above does not replace this one: what counts is how many bytes the read
    // delivered.
    if (got.count != blockSize)
        return Fail(LoadFailure::kTruncated, "pixel rows are short (" + std::to_string(got.count) +
                                                 " of " + std::to_string(blockSize) + " bytes)");

    m_pBMI = std::move(header);
    m_pBits = std::move(bits);
    m_pWork = std::move(work);
    m_lastError = {};
    return 1;
}

std::int32_t CMyDIB::GetWidth() const {
    return GetInfoHeader().biWidth;
}
std::int32_t CMyDIB::GetHeight() const {
    return GetInfoHeader().biHeight;
}

std::size_t CMyDIB::GetStride() const {
    const BitmapInfoHeader h = GetInfoHeader();
    return static_cast<std::size_t>(StrideOf(h.biBitCount, h.biWidth));
}

std::size_t CMyDIB::GetBlockSize() const {
    return GetStride() * static_cast<std::size_t>(GetHeight());
}

// Copies the stored rows, bottom-up and padded to the stride, into the work image, which is
// top-down with no gaps. Does nothing once the work image is released.
void CMyDIB::BitsToWork(parallel::ThreadPool* pool) {
    // A picture 0 pixels wide may still claim two billion empty rows; there is nothing to copy.
    if (GetBlockSize() == 0 || !m_pWork) return;
    const std::size_t stride = GetStride();
    const std::size_t rowBytes = static_cast<std::size_t>(GetWidth()) * 3;
    const std::size_t height = static_cast<std::size_t>(GetHeight());
    std::uint8_t* const work = m_pWork.get();
    const std::uint8_t* const bits = m_pBits.get();
    // Each band writes only its own rows of work and reads bits, which nobody changes meanwhile,
    // so the threads need no lock. For 5 x 3 pixels, stride 16, work row 0 comes from byte 32 of
    // bits and row 2 from byte 0.
    InRowBands(pool, height, [=](std::size_t first, std::size_t end) {
        for (std::size_t r = first; r < end; ++r)
            std::memcpy(work + rowBytes * r, bits + stride * (height - 1 - r), rowBytes);
    });
}

// The inverse of BitsToWork, with the same guard. Only the pixel bytes are written, so the padding
// at the end of each stored row keeps what it had.
void CMyDIB::WorkToBits(parallel::ThreadPool* pool) {
    if (GetBlockSize() == 0 || !m_pWork) return;
    const std::size_t stride = GetStride();
    const std::size_t rowBytes = static_cast<std::size_t>(GetWidth()) * 3;
    const std::size_t height = static_cast<std::size_t>(GetHeight());
    std::uint8_t* const bits = m_pBits.get();
    const std::uint8_t* const work = m_pWork.get();
    InRowBands(pool, height, [=](std::size_t first, std::size_t end) {
        // Stored row s is the picture's row height - 1 - s from the top: of 3 rows, stored row 0
        // takes work row 2.
        for (std::size_t s = first; s < end; ++s)
            std::memcpy(bits + stride * s, work + rowBytes * (height - 1 - s), rowBytes);
    });
}

// Gives this picture the other's header, colour table and row block size, but not its pixels: the
// caller has to fill the rows. The other must already hold a picture, as its header block is
// copied. If memory runs out, this picture stays as it was.
int CMyDIB::ShapeOf(const CMyDIB& other) {
    const std::size_t headerBytes =
        kInfoHeaderSize + 4u * ColourTableEntries(other.GetInfoHeader().biBitCount);
    std::unique_ptr<std::uint8_t[]> header = Allocate(headerBytes);
    platform::LargeBlock bits = platform::AllocateLargeBlock(other.GetBlockSize());
    if (!header || !bits) return Fail(LoadFailure::kOutOfMemory, "out of memory");
    std::memcpy(header.get(), other.m_pBMI.get(), headerBytes);
    m_pBMI = std::move(header);
    m_pBits = std::move(bits);
    // The old work image had the old picture's size; without one, BitsToWork and WorkToBits return
    // at once.
    m_pWork.reset();
    m_lastError = {};
    return 1;
}

// Frees the work image and keeps the stored rows. Changes made in the work image are lost unless
// WorkToBits has run before.
void CMyDIB::ReleaseWork() {
    m_pWork.reset();
}

}  // namespace image
