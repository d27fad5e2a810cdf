// In-memory file: reads come back short at the end, seeks anywhere.
#include "platform/MemoryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

// Serves reads from a byte vector at a position that Seek sets unchecked and Read advances by just
// the bytes it copied.
ReadResult MemoryFile::Read(void* buffer, std::size_t count) {
    if (count == 0) return {};
    if (m_failFrom && m_position + count > *m_failFrom) return {0, EIO};
    // After a seek past the end, the subtraction below would wrap.
    if (m_position >= m_bytes.size()) return {};
    const std::size_t available = m_bytes.size() - static_cast<std::size_t>(m_position);
    const std::size_t n = std::min(count, available);
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return {n, 0};
}

int MemoryFile::Seek(std::uint64_t position) {
    m_position = position;
    return 0;
}

}  // namespace platform
