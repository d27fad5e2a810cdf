// The program's message box: one replaceable sink that the dialog shows as a box and the
// command-line tool prints to standard error.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

using MessageHandler = std::function<void(std::string_view text)>;

// Shows text to the user and returns when it has been acknowledged.
void ShowMessage(std::string_view text);

// Routes later messages to handler and returns the handler it replaces. An empty handler
// drops messages.
MessageHandler SetMessageHandler(MessageHandler handler);

// Installs a handler for the life of a scope and puts the previous one back afterwards.
class ScopedMessageHandler {
public:
    explicit ScopedMessageHandler(MessageHandler handler)
        : m_previous(SetMessageHandler(std::move(handler))) {}
    ~ScopedMessageHandler() { SetMessageHandler(std::move(m_previous)); }
    ScopedMessageHandler(const ScopedMessageHandler&) = delete;
    ScopedMessageHandler& operator=(const ScopedMessageHandler&) = delete;

private:
    MessageHandler m_previous;
};

}  // namespace platform
