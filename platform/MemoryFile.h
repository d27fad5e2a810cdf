// A file held in memory, for tests and fuzzing; it can be told to fail a read at some offset.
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

    std::uint64_t GetPosition() const override { return m_position; }
    std::uint64_t GetLength() const override { return m_bytes.size(); }
    ReadResult Read(void* buffer, std::size_t count) override;
    int Seek(std::uint64_t position) override;
    void Close() override { m_closed = true; }

    bool IsClosed() const { return m_closed; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_position = 0;
    std::optional<std::uint64_t> m_failFrom;
    bool m_closed = false;
};

}  // namespace platform
