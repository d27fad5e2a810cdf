// A header of whitespace-separated decimal numbers (comments from '#' to the end of the line),
// then the raster: bytes for P4-P6, decimal numbers again for P1-P3.
#include "image/NetpbmReader.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "image/ByteReader.h"

namespace image {
namespace {

bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

// The header first, then the rows one at a time, top-down.
class NetpbmDecoder {
public:
    NetpbmDecoder(platform::File& file) : m_file(file), m_start(file.GetPosition()), m_in(file) {}

    DecodedPicture Decode() {
        if (!Header()) return DecodedPicture(m_error);
        DecodedPicture picture = DecodedPicture::Allocate(m_width, m_height);
        if (picture.Failed()) return picture;
        if (m_width == 0 || m_height == 0) return picture;
        for (std::int32_t y = 0; y < m_height; ++y)
            if (!Row(picture.TopDownRow(y))) return DecodedPicture(m_error);
        return picture;
    }

    // Reads and checks the header; false with Error() set when the file is refused.
    bool Header() {
        const DecodedPicture refused = ReadHeader();
        if (!refused.Failed()) return true;
        m_error = refused.Error();
        return false;
    }

    // The next row into width × 3 bytes; false with Error() set when the raster fails there.
    bool Row(std::uint8_t* out) {
        const bool ok = m_kind == 4  ? RawBits(out)
                        : m_kind > 4 ? RawSamples(out)
                                     : PlainSamples(out);
        if (!ok) m_error = Failure().Error();
        return ok;
    }

    const LoadError& Error() const { return m_error; }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }

private:
    // A refusal, or no error once the header is read.
    DecodedPicture ReadHeader() {
        if (!m_in.Ok()) return DecodedPicture(LoadFailure::kOutOfMemory, "out of memory");
        // The entry point has recognised the signature; a caller that has not gets a refusal.
        const int p = m_in.Next();
        m_kind = m_in.Next() - '0';
        if (p != 'P' || m_kind < 1 || m_kind > 6)
            return DecodedPicture(LoadFailure::kNotPicture, "not a Netpbm file (no P1 to P6)");
        m_name = m_kind == 1 || m_kind == 4 ? "PBM" : m_kind == 2 || m_kind == 5 ? "PGM" : "PPM";
        m_channels = m_kind == 3 || m_kind == 6 ? 3 : 1;

        std::uint64_t width = 0, height = 0, maxval = 1;
        if (!HeaderNumber("width", width) || !HeaderNumber("height", height)) return Failure();
        if (m_kind != 1 && m_kind != 4 && !HeaderNumber("maxval", maxval)) return Failure();
        if (maxval < 1 || maxval > 65535)
            return DecodedPicture(
                LoadFailure::kCorrupt,
                m_name + ": maxval " + std::to_string(maxval) + " outside 1 to 65535");
        m_maxval = static_cast<std::uint32_t>(maxval);
        if (auto tooLarge = CheckPictureSize(m_name + ": header", width, height))
            return DecodedPicture(*tooLarge);
        m_width = static_cast<std::int32_t>(width);
        m_height = static_cast<std::int32_t>(height);

        // Checked before allocating: the rest of the file must at least hold the raster, which
        // takes a byte per bit in P1 and a digit and a separator per sample in P2 and P3.
        const std::uint64_t samples = width * height * m_channels;
        const std::uint64_t bytesPerSample = maxval > 255 ? 2 : 1;
        const std::uint64_t need = m_kind == 4   ? (width + 7) / 8 * height
                                   : m_kind > 4  ? samples * bytesPerSample
                                   : m_kind == 1 ? samples
                                                 : (samples > 0 ? 2 * samples - 1 : 0);
        const std::uint64_t at = m_start + m_in.Consumed();
        const FileBytes after = FileBytesFrom(m_file, at);
        if (after.error) return DecodedPicture(*after.error);
        const std::uint64_t have = after.bytes;
        if (have < need)
            return DecodedPicture(LoadFailure::kTruncated,
                                  m_name + ": " + std::to_string(width) + " x " +
                                      std::to_string(height) + " pixels need " +
                                      std::to_string(need) + " bytes, the file has " +
                                      std::to_string(have) + " after the header");

        for (std::uint32_t v = 0; v < m_scale.size(); ++v)
            m_scale[v] = static_cast<std::uint8_t>(Scale(v));
        // A raw row buffer only for a picture with rows: then the check above has found the file
        // holds at least one row, so a small file cannot make the reader reserve gigabytes.
        const std::size_t bytes = m_maxval > 255 ? 2 : 1;
        if (m_width > 0 && m_height > 0)
            m_row.resize(m_kind == 4  ? (static_cast<std::size_t>(m_width) + 7) / 8
                         : m_kind > 4 ? static_cast<std::size_t>(m_width) * m_channels * bytes
                                      : 0);
        return {};
    }

    std::uint32_t Scale(std::uint32_t v) const { return (v * 255 + m_maxval / 2) / m_maxval; }

    DecodedPicture Failure() {
        if (m_in.Error() != 0)
            return DecodedPicture(LoadFailure::kInputOutput,
                                  "read error: " + platform::DescribeError(m_in.Error()));
        return DecodedPicture(m_failure, m_name + ": " + m_reason);
    }

    bool Fail(LoadFailure kind, std::string reason) {
        m_failure = kind;
        m_reason = std::move(reason);
        return false;
    }

    bool Ended() { return Fail(LoadFailure::kTruncated, "the file ends early"); }

    // Skips whitespace and comments; returns the first other byte, or -1.
    int SkipSpace() {
        int c = m_in.Next();
        for (;;) {
            if (c == '#') {
                while (c != -1 && c != '\n' && c != '\r') c = m_in.Next();
            } else if (!IsSpace(c)) {
                return c;
            }
            c = m_in.Next();
        }
    }

    // A decimal number; the byte after it, a separator, is consumed too (after the last header
    // number it is the single whitespace byte before a raw raster).
    bool Number(std::uint64_t& value, const char* what, bool header) {
        int c = SkipSpace();
        if (c == -1) return Ended();
        if (c < '0' || c > '9')
            return Fail(LoadFailure::kCorrupt, std::string("expected a number for the ") + what);
        value = 0;
        while (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            if (value > 0xFFFFFFFFu)
                return Fail(LoadFailure::kCorrupt, std::string("the ") + what + " is too large");
            c = m_in.Next();
        }
        if (c == -1 ? header : !IsSpace(c) && c != '#')
            return c == -1 ? Ended()
                           : Fail(LoadFailure::kCorrupt,
                                  std::string("unexpected byte after the ") + what);
        if (c == '#')
            while (c != -1 && c != '\n' && c != '\r') c = m_in.Next();
        return true;
    }

    bool HeaderNumber(const char* what, std::uint64_t& value) { return Number(value, what, true); }

    bool Sample(std::uint32_t value, std::uint8_t& out) {
        if (value > m_maxval)
            return Fail(LoadFailure::kCorrupt, "sample " + std::to_string(value) +
                                                   " above maxval " + std::to_string(m_maxval));
        out = value < m_scale.size() ? m_scale[value] : static_cast<std::uint8_t>(Scale(value));
        return true;
    }

    void Put(std::uint8_t* pixel, const std::uint8_t* rgb) {
        if (m_channels == 1) {
            pixel[0] = pixel[1] = pixel[2] = rgb[0];
        } else {
            pixel[0] = rgb[2];
            pixel[1] = rgb[1];
            pixel[2] = rgb[0];
        }
    }

    bool RawBits(std::uint8_t* out) {
        if (!m_in.ReadExact(m_row.data(), m_row.size())) return Ended();
        for (std::int32_t x = 0; x < m_width; ++x, out += 3)
            out[0] = out[1] = out[2] = (m_row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        return true;
    }

    bool RawSamples(std::uint8_t* out) {
        const std::size_t bytes = m_maxval > 255 ? 2 : 1;
        const std::size_t perRow = static_cast<std::size_t>(m_width) * m_channels;
        if (!m_in.ReadExact(m_row.data(), m_row.size())) return Ended();
        const std::uint8_t* row = m_row.data();
        std::uint8_t rgb[3];
        for (std::size_t i = 0; i < perRow; ++i) {
            const std::uint32_t v =
                bytes == 2 ? static_cast<std::uint32_t>(row[2 * i] << 8 | row[2 * i + 1]) : row[i];
            if (!Sample(v, rgb[i % m_channels])) return false;
            if (i % m_channels == m_channels - 1) {
                Put(out, rgb);
                out += 3;
            }
        }
        return true;
    }

    // P1 bits may run together ("0110"); P2 and P3 samples are separated numbers.
    bool PlainSamples(std::uint8_t* out) {
        for (std::int32_t x = 0; x < m_width; ++x, out += 3) {
            std::uint8_t rgb[3];
            for (std::uint32_t c = 0; c < m_channels; ++c) {
                if (m_kind == 1) {
                    const int bit = SkipSpace();
                    if (bit == -1) return Ended();
                    if (bit != '0' && bit != '1')
                        return Fail(LoadFailure::kCorrupt, "expected 0 or 1 in the raster");
                    rgb[c] = bit == '1' ? 0 : 255;
                    continue;
                }
                std::uint64_t v = 0;
                if (!Number(v, "sample", false)) return false;
                if (!Sample(static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFF)),
                            rgb[c]))
                    return false;
            }
            Put(out, rgb);
        }
        return true;
    }

    platform::File& m_file;
    const std::uint64_t m_start;
    ByteReader m_in;
    int m_kind = 0;
    std::string m_name;
    std::uint32_t m_channels = 1;
    std::uint32_t m_maxval = 1;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::array<std::uint8_t, 256> m_scale{};
    std::vector<std::uint8_t> m_row;  // a raw row as the file holds it
    LoadFailure m_failure = LoadFailure::kCorrupt;
    std::string m_reason;
    LoadError m_error;
};

DecodedPicture ReadNetpbm(platform::File& file) {
    return NetpbmDecoder(file).Decode();
}

NetpbmRows::NetpbmRows(platform::File& file) : m_decoder(new (std::nothrow) NetpbmDecoder(file)) {
    if (!m_decoder) {
        Refuse({LoadFailure::kOutOfMemory, "out of memory"});
        return;
    }
    if (m_decoder->Header())
        Admit();
    else
        Refuse(m_decoder->Error());
}

NetpbmRows::~NetpbmRows() = default;

std::int32_t NetpbmRows::Width() const {
    return m_decoder->Width();
}

std::int32_t NetpbmRows::Height() const {
    return m_decoder->Height();
}

bool NetpbmRows::NextRow(std::uint8_t* bgr, LoadError& error) {
    if (m_decoder->Row(bgr)) return true;
    error = m_decoder->Error();
    return false;
}

}  // namespace image
