// A file held in memory, for tests and fuzzing; it can be told to fail a read at some offset,
// or to fail telling its length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/File.h"

namespace platform {

class MemoryFile final : public File {
public:
    explicit MemoryFile(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    MemoryFile(std::span<const std::uint8_t> bytes) : m_bytes(bytes.begin(), bytes.end()) {}

    // Every read that would touch this offset or beyond fails with EIO.
    void FailReadsFrom(std::uint64_t offset) { m_failFrom = offset; }
    // Asking for the length fails with this error.
    void FailLength(int error) { m_lengthError = error; }

    std::uint64_t GetPosition() const override { return m_position; }
    LengthResult GetLength() const override {
        if (m_lengthError != 0) return {0, m_lengthError};
        return {m_bytes.size(), 0};
    }
    ReadResult Read(void* buffer, std::size_t count) override;
    int Seek(std::uint64_t position) override;
    void Close() override { m_closed = true; }

    bool IsClosed() const { return m_closed; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_position = 0;
    std::optional<std::uint64_t> m_failFrom;
    int m_lengthError = 0;
    bool m_closed = false;
};

}  // namespace platform
