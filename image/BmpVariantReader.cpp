// One decoder for the uncompressed layouts (a row at a time, through a pixel rule) and one for
// the RLE codes (a byte stream of runs and escapes).
#include "image/BmpVariantReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image/BmpFormat.h"
#include "image/ByteReader.h"

namespace image {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// A run codes at most 255 pixels in 2 bytes; writers that skip pixels with escapes are rarer.
// Eight times the densest run coding is as much as an RLE file is trusted to expand.
constexpr std::uint64_t kRleMaxPixelsPerByte = 1024;

// One channel's bit mask: where it sits and how to scale it to 8 bits.
struct Channel {
    // The mask is kept in place, unshifted, because From applies it before shifting.
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;  // the largest value the mask holds, after shifting

    // Scales 0..max to 0..255, rounded to nearest by the added max / 2. With five bits, max is 31
    // and 16 gives (16 * 255 + 15) / 31 = 132, while 31 gives exactly 255. The product is taken in
    // 64 bits, as a mask may be up to 32 bits wide.
    std::uint8_t From(std::uint32_t pixel) const {
        // An absent channel has max 0, which would otherwise be the divisor below.
        if (max == 0) return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// Splits a mask into its shift and its largest value, and refuses one with gaps. A mask of 0 is
// accepted and leaves max at 0, which the users of Channel read as an absent channel.
bool MakeChannel(std::uint32_t mask, Channel& out) {
    out = {};
    // Must come before the shift: countr_zero(0) is 32, and shifting a 32-bit value by 32 is
    // undefined.
    if (mask == 0) return true;
    const int shift = std::countr_zero(mask);
    const std::uint32_t bits = mask >> shift;
    // Adding 1 to a solid run of ones carries out of it and leaves no bit in common. 0x03E0 shifts
    // down to 0x1F, and 0x1F & 0x20 is 0; 0x5 & 0x6 is 4, so a mask with a hole fails.
    if ((bits & (bits + 1)) != 0) return false;  // not one contiguous run of ones
    out = {mask, shift, bits};
    return true;
}

// The fields of either header family in one shape. Sizes are 64-bit, so the height can be negated
// even when it is the lowest 32-bit value. What the 12-byte header lacks stays 0, which makes its
// compression kBiRgb.
struct Header {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // as stored: negative for top-down rows
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t colourUsed = 0;
    PelsPerMeter resolution;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
    bool hasMasks = false;                 // inside the header or right after it
};

// Decodes one file, once: Decode moves the picture or the failure out of the members. The steps
// pass their results along in m_h, m_channels, m_entries and m_palette, and report trouble by
// returning false with m_failure set.
class BmpVariantDecoder {
public:
    // The file must stand at the first byte of the BMP. The offsets to the colour table and the
    // pixel rows are counted from that position, not from the start of the file.
    explicit BmpVariantDecoder(platform::File& file) : m_file(file), m_start(file.GetPosition()) {}

    DecodedPicture Decode() {
        std::uint8_t fileHeader[kFileHeaderSize];
        if (!Read(fileHeader, sizeof fileHeader)) return Failure();
        if (ReadLe16(fileHeader) != kBmpSignature)
            return DecodedPicture(LoadFailure::kNotPicture, "not a BMP file (no \"BM\" signature)");
        m_offBits = ReadLe32(fileHeader + FileHeaderAt::bfOffBits);
        // The order matters: CheckHeader needs the stored fields, and ReadColourTable shifts by a
        // bit count that CheckHeader has limited. The chain stops at the first false, so m_failure
        // holds the first reason.
        if (!ReadHeader() || !CheckHeader() || !ReadColourTable()) return Failure();

        const std::uint64_t height =
            static_cast<std::uint64_t>(m_h.height < 0 ? -m_h.height : m_h.height);
        // Comes before the casts to 32 bits: a stored height of -2^31 has a magnitude that an
        // int32 cannot hold. The width is known not to be negative from CheckHeader.
        if (auto tooLarge =
                CheckPictureSize("BMP: header", static_cast<std::uint64_t>(m_h.width), height))
            return DecodedPicture(*tooLarge);
        m_width = static_cast<std::int32_t>(m_h.width);
        m_height = static_cast<std::int32_t>(height);

        const bool rle = m_h.compression == kBiRle8 || m_h.compression == kBiRle4;
        const std::uint64_t rowsAt = m_start + m_offBits;
        const FileBytes fileBytes = FileBytesFrom(m_file, 0);
        if (fileBytes.error) return DecodedPicture(*fileBytes.error);
        const std::uint64_t length = fileBytes.bytes;
        // An offset beyond the end leaves 0 bytes; the plain subtraction would wrap round to a
        // huge number.
        const std::uint64_t have = rowsAt > length ? 0 : length - rowsAt;
        if (rle) {
            // RLE data has no fixed size for a given picture, so only the ratio of pixels to
            // remaining bytes can be tested before allocating: 100 bytes may stand for about
            // 102400 pixels.
            if (auto bomb =
                    CheckFileCanHold("BMP: header", m_width, height, have, kRleMaxPixelsPerByte))
                return DecodedPicture(*bomb);
        } else {
            // Checked before allocating, as for 24-bit rows.
            const std::uint64_t need = StrideOf(m_h.bitCount, m_width) * height;
            // Padding counts, the last row's included: 10 pixels at 1 bit take 2 bytes, stored as
            // 4, so 3 rows need 12 bytes.
            if (have < need)
                return DecodedPicture(LoadFailure::kTruncated,
                                      "pixel rows are short: " + std::to_string(m_width) + " x " +
                                          std::to_string(height) + " pixels need " +
                                          std::to_string(need) + " bytes at offset " +
                                          std::to_string(m_offBits) + ", the file has " +
                                          std::to_string(length) + " bytes");
        }

        m_picture = DecodedPicture::Allocate(m_width, m_height);
        if (m_picture.Failed()) return std::move(m_picture);
        m_picture.m_resolution = m_h.resolution;
        // The headers and the table need not end where the rows begin, so the position is set from
        // the stored offset. Both decoders then read straight on from here.
        if (const int error = m_file.Seek(rowsAt); error != 0) {
            m_failure = {LoadFailure::kInputOutput,
                         "seek error: " + platform::DescribeError(error)};
            return Failure();
        }
        // No pixels, nothing to read: a row buffer for a picture 2^31 wide and 0 high is not made.
        if (m_width == 0 || m_height == 0) return std::move(m_picture);
        if (!(rle ? DecodeRle() : DecodeRows())) return Failure();
        return std::move(m_picture);
    }

private:
    // Moves the reason out, so it serves for a single return from Decode.
    DecodedPicture Failure() { return DecodedPicture(std::move(m_failure)); }

    // Returns false so that a step can record its reason and leave in one statement.
    bool Fail(LoadFailure kind, std::string reason) {
        m_failure = {kind, std::move(reason)};
        return false;
    }

    // Gets exactly count bytes or fails. An input error is tested first, so a read that broke off
    // is not reported as a short file.
    bool Read(std::uint8_t* out, std::size_t count, const char* what = "header") {
        const platform::ReadResult got = m_file.Read(out, count);
        if (got.error != 0)
            return Fail(LoadFailure::kInputOutput,
                        "read error: " + platform::DescribeError(got.error));
        if (got.count < count)
            return Fail(LoadFailure::kTruncated, std::string("BMP: the file ends in the ") + what);
        return true;
    }

    // Reads the size field first, as it decides how the rest is laid out. Leaves the file position
    // after the header bytes it read, plus the masks where those follow.
    bool ReadHeader() {
        std::uint8_t b[124] = {};
        if (!Read(b, 4)) return false;
        m_h.size = ReadLe32(b);
        if (m_h.size == kOs2InfoHeaderSize) {
            // OS/2 1.x: 16-bit unsigned sizes, no compression, 3-byte colour entries.
            if (!Read(b + 4, 8)) return false;
            // These are unsigned, so this layout cannot state a negative width or top-down rows.
            m_h.width = ReadLe16(b + 4);
            m_h.height = ReadLe16(b + 6);
            m_h.planes = ReadLe16(b + 8);
            m_h.bitCount = ReadLe16(b + 10);
            return true;
        }
        // Also keeps the subtraction below from wrapping, since the size is at least 40 from here
        // on.
        if (m_h.size < kInfoHeaderSize)
            return Fail(LoadFailure::kUnsupported,
                        "BMP header of " + std::to_string(m_h.size) + " bytes is not supported");
        // Longer headers than the V5 one carry nothing read here.
        const std::size_t readable = std::min<std::size_t>(m_h.size, sizeof b);
        if (!Read(b + 4, readable - 4)) return false;
        const BitmapInfoHeader ih = BitmapInfoHeader::Decode(b);
        m_h.width = ih.biWidth;
        m_h.height = ih.biHeight;
        m_h.planes = ih.biPlanes;
        m_h.bitCount = ih.biBitCount;
        m_h.compression = ih.biCompression;
        m_h.colourUsed = ih.biClrUsed;
        m_h.resolution = {ih.biXPelsPerMeter, ih.biYPelsPerMeter};
        // Returns before the masks are looked at: in this layout the bytes from 40 on are not bit
        // masks. Codes 0 to 2 go on to CheckHeader like those of other headers.
        if (m_h.size == kOs2V2InfoHeaderSize) {
            // OS/2 2.x numbers its own codes from 3 on, where Windows has bit masks.
            if (m_h.compression == 3)
                return Fail(LoadFailure::kUnsupported, "BMP: OS/2 Huffman 1D compression");
            if (m_h.compression == 4)
                return Fail(LoadFailure::kUnsupported, "BMP: OS/2 RLE24 compression");
            return true;
        }
        if (m_h.compression != kBiBitfields && m_h.compression != kBiAlphaBitfields) return true;
        m_h.hasMasks = true;
        // The masks start at byte 40 and take 4 bytes each, so a 52-byte header holds three and
        // one of 56 or more holds four. With three, the alpha mask stays 0.
        const int inHeader = m_h.size >= 56 ? 4 : m_h.size >= 52 ? 3 : 0;
        for (int i = 0; i < inHeader; ++i) m_h.masks[i] = ReadLe32(b + 40 + 4 * i);
        // A 40-byte header is followed by the masks: three, or four with the alpha one.
        const int after = inHeader > 0 ? 0 : m_h.compression == kBiAlphaBitfields ? 4 : 3;
        if (after > 0) {
            std::uint8_t m[16];
            // Works because a 40-byte header has been read to its end, so the masks are the next
            // bytes in the file.
            if (!Read(m, 4 * after, "bit masks")) return false;
            for (int i = 0; i < after; ++i) m_h.masks[i] = ReadLe32(m + 4 * i);
        }
        return true;
    }

    // Settles which combinations the decoders may rely on, and fills in the masks and channels for
    // 16 and 32 bits. It must run before any pixel is decoded.
    bool CheckHeader() {
        const std::uint16_t bits = m_h.bitCount;
        const std::uint32_t c = m_h.compression;
        // Plain 24-bit rows are read whatever their plane count, as bottom-up ones always were.
        const bool rows24 = bits == 24 && c == kBiRgb;
        if (m_h.planes != 1 && !rows24)
            return Fail(LoadFailure::kUnsupported,
                        "BMP: " + std::to_string(m_h.planes) + " planes (only 1 is ever written)");
        if (m_h.width < 0)
            return Fail(LoadFailure::kUnsupported,
                        "negative width (" + std::to_string(m_h.width) + ")");
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return Fail(LoadFailure::kUnsupported,
                        "BMP: " + std::to_string(bits) + " bits per pixel");
        // RLE is tied to its own bit depth and masks to 16 or 32 bits, so DecodeRle can tell the
        // two codings apart by the compression alone, and an RLE picture has a colour table.
        const bool valid =
            c == kBiRgb || (c == kBiRle8 && bits == 8) || (c == kBiRle4 && bits == 4) ||
            ((c == kBiBitfields || c == kBiAlphaBitfields) && (bits == 16 || bits == 32));
        if (!valid) {
            const bool known = c <= kBiBitfields || c == kBiAlphaBitfields;
            if (!known)
                return Fail(LoadFailure::kUnsupported, "BMP: compression " + std::to_string(c) +
                                                           (c == 4   ? " (JPEG inside)"
                                                            : c == 5 ? " (PNG inside)"
                                                                     : "") +
                                                           " is not read");
            // kBiRgb cannot arrive here, as it is valid with each accepted depth; what remains
            // after the two RLE codes has bit masks.
            const char* name = c == kBiRle8 ? " (RLE8)" : c == kBiRle4 ? " (RLE4)" : " (bit masks)";
            return Fail(LoadFailure::kUnsupported, "BMP: compression " + std::to_string(c) + name +
                                                       " does not go with " + std::to_string(bits) +
                                                       " bits per pixel");
        }
        if (m_h.height < 0 && (c == kBiRle8 || c == kBiRle4))
            return Fail(LoadFailure::kUnsupported, "BMP: top-down rows cannot be RLE-compressed");

        if (bits == 16 || bits == 32) {
            // Without stated masks, 16 bits are read as 5-5-5 with the top bit ignored, and 32
            // bits as 8-8-8 with the top byte ignored. The alpha mask of 0 makes PutMasked treat
            // the pixels as opaque.
            if (!m_h.hasMasks)
                m_h.masks = bits == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                       : std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0};
            std::uint32_t seen = 0;
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t mask = m_h.masks[i];
                // A 16-bit pixel has no bits above 0xFFFF, so a mask reaching there could not be
                // filled.
                const bool fits = bits == 32 || mask <= 0xFFFF;
                if (!MakeChannel(mask, m_channels[i]) || !fits || (seen & mask) != 0)
                    return Fail(
                        LoadFailure::kUnsupported,
                        "BMP: bit masks that are not contiguous or overlap (" + MasksText() + ")");
                // Collects the bits already taken, so that a later mask sharing one of them is
                // refused. An absent mask adds nothing and overlaps nothing.
                seen |= mask;
            }
        }
        return true;
    }

    std::string MasksText() const {
        std::string text;
        for (int i = 0; i < 4; ++i) {
            // Holds a space, eight hex digits and the closing zero: 10 bytes at most.
            char hex[16];
            std::snprintf(hex, sizeof hex, "%s%08X", i ? " " : "", m_h.masks[i]);
            text += hex;
        }
        return text;
    }

    bool ReadColourTable() {
        if (m_h.bitCount > 8) return true;
        const std::uint32_t full = 1u << m_h.bitCount;
        // A stated count is used only when it makes the table smaller. At 8 bits, 20 means 20
        // entries, while 0 or 300 means 256, so m_entries is at least 1 and fits m_palette.
        m_entries = m_h.colourUsed != 0 && m_h.colourUsed < full ? m_h.colourUsed : full;
        const std::size_t entryBytes = m_h.size == kOs2InfoHeaderSize ? 3 : 4;
        std::vector<std::uint8_t> table(m_entries * entryBytes);
        // The table follows the header wherever the size field says it ends.
        if (const int error = m_file.Seek(m_start + kFileHeaderSize + m_h.size); error != 0)
            return Fail(LoadFailure::kInputOutput, "seek error: " + platform::DescribeError(error));
        const platform::ReadResult got = m_file.Read(table.data(), table.size());
        if (got.error != 0)
            return Fail(LoadFailure::kInputOutput,
                        "read error: " + platform::DescribeError(got.error));
        if (got.count < table.size())
            return Fail(LoadFailure::kTruncated, "colour table is short (" +
                                                     std::to_string(got.count) + " of " +
                                                     std::to_string(table.size()) + " bytes)");
        // Entries keep their stored byte order, which is also the order of the picture's pixels;
        // the fourth byte of a 4-byte entry is skipped.
        for (std::uint32_t i = 0; i < m_entries; ++i)
            m_palette[i] = {table[i * entryBytes], table[i * entryBytes + 1],
                            table[i * entryBytes + 2]};
        return true;
    }

    bool BadIndex(std::uint32_t index) {
        return Fail(LoadFailure::kCorrupt, "BMP: colour index " + std::to_string(index) +
                                               " beyond the " + std::to_string(m_entries) +
                                               "-entry colour table");
    }

    bool PutIndex(std::uint8_t* pixel, std::uint32_t index) {
        // Tested against the entries read, not the 256 slots of m_palette: in a 20-entry table
        // index 20 is an error, not black.
        if (index >= m_entries) return BadIndex(index);
        const auto& c = m_palette[index];
        pixel[0] = c[0];
        pixel[1] = c[1];
        pixel[2] = c[2];
        return true;
    }

    void PutMasked(std::uint8_t* pixel, std::uint32_t value) {
        const std::uint8_t r = m_channels[0].From(value);
        const std::uint8_t g = m_channels[1].From(value);
        const std::uint8_t b = m_channels[2].From(value);
        // No alpha mask means opaque. The test is on the mask, not the value: a pixel whose alpha
        // is 0 under a real mask still goes through OverWhite.
        if (m_channels[3].max == 0) {
            pixel[0] = b;
            pixel[1] = g;
            pixel[2] = r;
            return;
        }
        const std::uint8_t a = m_channels[3].From(value);
        pixel[0] = OverWhite(b, a);
        pixel[1] = OverWhite(g, a);
        pixel[2] = OverWhite(r, a);
    }

    // Maps a row's place in the file to its place in the picture. Stored bottom-up with height 5,
    // file row 0 is picture row 4; with a negative stored height the two are the same.
    std::uint8_t* RowOfFileRow(std::int64_t r) {
        return m_picture.TopDownRow(m_h.height < 0 ? r : m_height - 1 - r);
    }

    // Reads each row whole, padding included, so the next read starts at the next row without a
    // seek.
    bool DecodeRows() {
        const std::size_t stride = static_cast<std::size_t>(StrideOf(m_h.bitCount, m_width));
        std::vector<std::uint8_t> row(stride);
        for (std::int64_t r = 0; r < m_height; ++r) {
            if (!Read(row.data(), stride, "pixel rows")) return false;
            std::uint8_t* out = RowOfFileRow(r);
            const std::uint8_t* in = row.data();
            switch (m_h.bitCount) {
                case 1:
                case 4:
                case 8: {
                    const int bits = m_h.bitCount;
                    const std::uint32_t mask = (1u << bits) - 1;
                    for (std::int32_t x = 0; x < m_width; ++x, out += 3) {
                        const std::size_t bit = static_cast<std::size_t>(x) * bits;
                        // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 shifts
                        // by 4 and pixel 1 by 0; at 1 bit, pixel 10 is bit 2 of byte 1, so it
                        // shifts by 5.
                        if (!PutIndex(out, (in[bit / 8] >> (8 - bits - bit % 8)) & mask))
                            return false;
                    }
                    break;
                }
                case 16:
                    for (std::int32_t x = 0; x < m_width; ++x, out += 3, in += 2)
                        PutMasked(out, ReadLe16(in));
                    break;
                case 24:
                    // Stored order is kept as it is; only the width's own bytes are copied, which
                    // leaves the row padding behind.
                    std::copy_n(in, static_cast<std::size_t>(m_width) * 3, out);
                    break;
                default:
                    for (std::int32_t x = 0; x < m_width; ++x, out += 3, in += 4)
                        PutMasked(out, ReadLe32(in));
                    break;
            }
        }
        return true;
    }

    // Next() gives -1 both at the end of the data and on a read error; Error() tells them apart.
    // Returns false in either case.
    bool RleEnded(const ByteReader& in) {
        if (in.Error() != 0)
            return Fail(LoadFailure::kInputOutput,
                        "read error: " + platform::DescribeError(in.Error()));
        return Fail(LoadFailure::kTruncated, "BMP: the RLE data ends early");
    }

    // Pixels beyond the right edge are dropped; rows beyond the top end the picture.
    bool DecodeRle() {
        // What the codes skip keeps colour 0 of the table: one row filled, then copied.
        const std::size_t rowBytes = std::size_t{3} * static_cast<std::size_t>(m_width);
        std::uint8_t* first = RowOfFileRow(0);
        // Index 0 cannot fail here, since the table has at least one entry, so the result is not
        // looked at.
        for (std::int32_t x = 0; x < m_width; ++x) PutIndex(first + 3 * x, 0);
        for (std::int64_t r = 1; r < m_height; ++r) std::memcpy(RowOfFileRow(r), first, rowBytes);
        const bool four = m_h.compression == kBiRle4;
        ByteReader in(m_file);
        if (!in.Ok()) return Fail(LoadFailure::kOutOfMemory, "out of memory");
        std::int64_t x = 0, r = 0;
        // Advances x even when the pixel is dropped, so that positions within the line still count
        // as coded. An index beyond the table is refused only where it would be drawn.
        auto put = [&](std::uint32_t index) {
            if (x < m_width && r < m_height && !PutIndex(RowOfFileRow(r) + 3 * x, index))
                return false;
            ++x;
            return true;
        };
        // The picture may end without an end-of-bitmap code: once r reaches the height, by line
        // ends or a delta, the rest is not read.
        while (r < m_height) {
            const int count = in.Next();
            if (count == -1) return RleEnded(in);
            const int value = in.Next();
            if (value == -1) return RleEnded(in);
            if (count > 0) {
                for (int i = 0; i < count; ++i)
                    if (!put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value)) return false;
                continue;
            }
            if (value == 0) {  // end of line
                // A run does not wrap at the right edge; x returns to 0 only through this code.
                x = 0;
                ++r;
            } else if (value == 1) {  // end of bitmap
                return true;
            } else if (value == 2) {  // delta: right and up
                const int dx = in.Next();
                const int dy = in.Next();
                if (dy == -1) return RleEnded(in);
                // Both steps count from the current position, and the pixels passed over keep
                // colour 0 from the fill above.
                x += dx;
                r += dy;
            } else {  // absolute: value pixels, padded to a 16-bit boundary
                // value is at least 3 here. In RLE4 two pixels share a byte: 5 pixels take 3
                // bytes, and the low half of the third is not a pixel, which the test on 2 * i + 1
                // leaves out.
                const int bytes = four ? (value + 1) / 2 : value;
                for (int i = 0; i < bytes; ++i) {
                    const int b = in.Next();
                    if (b == -1) return RleEnded(in);
                    if (four) {
                        if (!put(static_cast<std::uint32_t>(b) >> 4)) return false;
                        if (2 * i + 1 < value && !put(b & 15)) return false;
                    } else if (!put(static_cast<std::uint32_t>(b))) {
                        return false;
                    }
                }
                // The padding follows the data bytes, not the pixels: 5 RLE4 pixels take 3 bytes
                // and so one more is skipped, while 7 take 4 and none is.
                if (bytes % 2 == 1 && in.Next() == -1) return RleEnded(in);
            }
        }
        return true;
    }

    platform::File& m_file;
    // Where the BMP begins in the file; stored offsets are relative to it.
    const std::uint64_t m_start;
    std::uint32_t m_offBits = 0;
    Header m_h;
    std::array<Channel, 4> m_channels{};
    // How many slots of m_palette are filled; stays 0 above 8 bits per pixel, where no index is
    // looked up.
    std::uint32_t m_entries = 0;
    std::array<std::array<std::uint8_t, 3>, 256> m_palette{};
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    DecodedPicture m_picture;
    // Set by Fail or directly before Failure() is returned, which moves it out.
    LoadError m_failure;
};

}  // namespace

// The decoder lasts for this one call and holds the file by reference; the file's position is left
// wherever decoding stopped.
DecodedPicture ReadBmpVariant(platform::File& file) {
    return BmpVariantDecoder(file).Decode();
}

}  // namespace image
