// The machine's figure is read once, at the start: what other programs take later is theirs.
#include "cli/MemoryBudget.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace cli {
namespace {

// Settles a run's memory budget from the option, the environment variable or the machine's own
// figures, in that order, and makes callers of MemoryGate wait until their share fits.
// MemAvailable and ReadNumber report kUnlimited when they find no figure; as that is the largest
// value, std::min lets a known figure win. The gate counts what is held under one mutex, and each
// Acquire needs a Release of the same number of bytes, or the count drifts.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

std::uint64_t MemAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    // Each entry is read as three words, such as "MemAvailable: 8000000 kB", hence the factor of
    // 1024. Without that entry the free pages of sysconf stand in.
    while (meminfo >> key >> kib >> unit)
        if (key == "MemAvailable:") return kib * 1024;
    const long pages = ::sysconf(_SC_AVPHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    return kUnlimited;
}

std::uint64_t ReadNumber(const std::string& path) {
    std::ifstream in(path);
    std::uint64_t value = 0;
    if (in >> value) return value;
    return kUnlimited;  // "max", or no such file
}

// What the process's cgroup (version 2) still lets it take.
std::uint64_t CgroupRoom() {
    std::ifstream cgroup("/proc/self/cgroup");
    std::string line;
    while (std::getline(cgroup, line)) {
        // Version 2 has the line "0::/path"; substr(3) below keeps the path with its leading
        // slash.
        if (line.rfind("0::", 0) != 0) continue;
        const std::string dir = "/sys/fs/cgroup" + line.substr(3);
        const std::uint64_t max = ReadNumber(dir + "/memory.max");
        if (max == kUnlimited) return kUnlimited;
        const std::uint64_t current = ReadNumber(dir + "/memory.current");
        // A limit with unreadable usage counts as no room, and usage at or over the limit must not
        // reach the unsigned subtraction, which would wrap to a huge figure.
        return current == kUnlimited || current >= max ? 0 : max - current;
    }
    return kUnlimited;
}

}  // namespace

BudgetSetting MemoryBudgetFor(std::optional<std::uint64_t> optionMiB) {
    if (optionMiB) return {*optionMiB * kMiB, {}};
    if (const char* text = std::getenv(kMemoryVariable); text != nullptr) {
        const std::string value = text;
        std::uint64_t mib = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), mib);
        // The end check refuses "12x", and the upper bound keeps mib * kMiB from wrapping past 64
        // bits.
        if (ec != std::errc() || end != value.data() + value.size() || mib < 1 ||
            mib > kUnlimited / kMiB)
            return {0, std::string(kMemoryVariable) +
                           " must be a whole number of MiB, 1 or more, "
                           "not '" +
                           value + "'"};
        return {mib * kMiB, {}};
    }
    const std::uint64_t free = std::min(MemAvailable(), CgroupRoom());
    // Physical memory alone: an address-space limit bounds what is mapped, not what is used.
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t machine =
        pages > 0 && pageSize > 0
            ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
            : 0;
    const std::uint64_t quarter = machine == 0 ? kUnlimited : machine / 4;
    // Dividing first keeps the product in range. With 16 GiB in the machine and 4 GiB free, the
    // quarter is 4 GiB, the room 3 GiB and the budget 3 GiB.
    const std::uint64_t room = free == kUnlimited ? kUnlimited : free / 4 * 3;
    const std::uint64_t budget = std::min(quarter, room);
    if (budget == kUnlimited) return {kUnlimited, {}};
    // At least 1 MiB, because 0 bytes in a BudgetSetting means refused.
    return {std::max<std::uint64_t>(budget, kMiB), {}};
}

std::string MebibytesText(std::uint64_t bytes) {
    return std::to_string((bytes + kMiB - 1) / kMiB) + " MiB";
}

void MemoryGate::Acquire(std::uint64_t bytes) {
    std::unique_lock lock(m_mutex);
    // Written as a subtraction so that m_held + bytes cannot overflow; it relies on bytes being no
    // more than the budget.
    m_freed.wait(lock, [&] { return m_held <= m_budget - bytes; });
    m_held += bytes;
}

void MemoryGate::Release(std::uint64_t bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_held -= bytes;
    }
    // Waiters need different amounts, so all are woken: a single one might still not fit while
    // another would.
    m_freed.notify_all();
}

}  // namespace cli
