// The message sink. Only the user-interface thread shows messages, so no lock is taken.
#include "platform/MessageBox.h"

#include <utility>

namespace platform {
namespace {

MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}

}  // namespace

void ShowMessage(std::string_view text) {
    // Copied so that a handler may replace itself while it runs.
    if (MessageHandler handler = Handler()) handler(text);
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

}  // namespace platform
