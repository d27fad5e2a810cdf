// Buffered bytes from a file for readers that parse byte by byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/File.h"

namespace image {

inline constexpr std::size_t kByteReaderBuffer = 64 * 1024;

// Reads ahead a buffer at a time from the file's current position and counts the bytes consumed.
class ByteReader {
public:
    explicit ByteReader(platform::File& file)
        : m_file(file), m_buffer(new (std::nothrow) std::uint8_t[kByteReaderBuffer]) {}

    bool Ok() const { return m_buffer != nullptr; }
    int Error() const { return m_error; }
    std::uint64_t Consumed() const { return m_consumed; }

    // The next byte, or -1 at the end of the file or after an input/output error.
    int Next() {
        if (m_at == m_end && !Refill()) return -1;
        ++m_consumed;
        return m_buffer[m_at++];
    }

    // Exactly count bytes into out; false when the file ends first or reading fails.
    bool ReadExact(std::uint8_t* out, std::size_t count) {
        while (count > 0) {
            if (m_at == m_end && !Refill()) return false;
            const std::size_t n = std::min(count, m_end - m_at);
            std::copy_n(m_buffer.get() + m_at, n, out);
            m_at += n;
            m_consumed += n;
            out += n;
            count -= n;
        }
        return true;
    }

private:
    bool Refill() {
        if (m_error != 0) return false;
        const platform::ReadResult got = m_file.Read(m_buffer.get(), kByteReaderBuffer);
        m_error = got.error;
        m_at = 0;
        m_end = got.error != 0 ? 0 : got.count;
        return m_end > 0;
    }

    platform::File& m_file;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    std::uint64_t m_consumed = 0;
    int m_error = 0;
};

}  // namespace image
