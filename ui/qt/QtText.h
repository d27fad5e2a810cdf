// The one place where our UTF-8 texts become Qt strings and back.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace ui::qt {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQString(const QString& text) {
    return text.toStdString();
}

}  // namespace ui::qt
