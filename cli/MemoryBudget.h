// The memory the renders of one run may hold at once, and the gate that keeps them within it:
// each render of a batch decodes its own copy of its picture, so -j renders of a large picture
// would need -j times its memory.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace cli {

// The variable that names the budget in MiB instead of the machine's memory.
inline constexpr const char* kMemoryVariable = "QUENBY_MEMORY_MIB";

struct BudgetSetting {
    std::uint64_t bytes = 0;  // 0: refused, error says why
    std::string error;
};

// The one budget of a run: optionMiB (--memory) when given, else QUENBY_MEMORY_MIB when set (a
// whole number of MiB, 1 or more), else a quarter of the machine's memory, but no more than three
// quarters of what is free at the start (MemAvailable, within the cgroup's limit where there is
// one): a loaded machine is not pushed into swapping.
BudgetSetting MemoryBudgetFor(std::optional<std::uint64_t> optionMiB);

// "12 MiB", for messages.
std::string MebibytesText(std::uint64_t bytes);

// Renders wait here until the memory they need is free within the budget. None asks for more
// than the whole budget, and every render holding some ends, so none waits for ever.
class MemoryGate {
public:
    explicit MemoryGate(std::uint64_t budget) : m_budget(budget) {}

    std::uint64_t Budget() const { return m_budget; }
    void Acquire(std::uint64_t bytes);  // bytes <= Budget()
    void Release(std::uint64_t bytes);

private:
    const std::uint64_t m_budget;
    std::uint64_t m_held = 0;
    std::mutex m_mutex;
    std::condition_variable m_freed;
};

}  // namespace cli
