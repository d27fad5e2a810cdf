// Standard error of quenby-render: messages from any render thread, and the progress line.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace cli {

class Messages {
public:
    // The progress line is shown only when standard error is a terminal.
    Messages();

    // "quenby-render: text" on a line of its own, from any thread.
    void Error(const std::string& text);

    // done of total renders are over. Once the run has lasted about a second, the progress line
    // shows the count; it is rewritten in place.
    void Progress(std::size_t done, std::size_t total);

    // Takes the progress line away again, before the program's last words.
    void Finish();

private:
    void ClearLine();  // under m_mutex

    std::mutex m_mutex;
    const bool m_terminal;
    const std::chrono::steady_clock::time_point m_start;
    bool m_lineShown = false;
};

}  // namespace cli
