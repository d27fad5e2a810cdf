// One lock for standard error, so that lines from render threads never interleave.
#include "cli/Messages.h"

#include <unistd.h>

#include <cstdio>

namespace cli {

// Keeps error lines and a progress line that overwrites itself from mixing on standard error:
// writers take m_mutex, and m_lineShown tells ClearLine whether there is a progress line to erase
// before other text follows.
Messages::Messages()
    : m_terminal(::isatty(STDERR_FILENO) == 1), m_start(std::chrono::steady_clock::now()) {}

void Messages::ClearLine() {
    if (!m_lineShown) return;
    // Back to column 0, then erase to the end of the line, so a shorter message leaves no remains.
    std::fputs("\r\033[K", stderr);
    m_lineShown = false;
}

void Messages::Error(const std::string& text) {
    std::lock_guard lock(m_mutex);
    ClearLine();
    std::fprintf(stderr, "quenby-render: %s\n", text.c_str());
    std::fflush(stderr);
}

void Messages::Progress(std::size_t done, std::size_t total) {
    if (!m_terminal) return;
    std::lock_guard lock(m_mutex);
    if (std::chrono::steady_clock::now() - m_start < std::chrono::seconds(1)) return;
    std::fprintf(stderr, "\rquenby-render: %zu of %zu renders done", done, total);
    std::fflush(stderr);
    m_lineShown = true;
}

void Messages::Finish() {
    std::lock_guard lock(m_mutex);
    ClearLine();
    std::fflush(stderr);
}

}  // namespace cli
