// What --version prints, in the form desktop tools share, so that help2man and users find the
// version and the licence where they look for them.
#pragma once

#include <string>
#include <string_view>

#ifndef QUENBY_VERSION
#error "QUENBY_VERSION comes from the build (PROJECT_VERSION)"
#endif

namespace about {

inline constexpr const char* kVersion = QUENBY_VERSION;
inline constexpr const char* kCopyright = "Copyright (C) 2027 The Quenby developers";
inline constexpr const char* kLicence = "License MIT: <https://opensource.org/licenses/MIT>";

inline std::string VersionText(std::string_view program) {
    std::string text(program);
    text += " (Quenby) ";
    text += kVersion;
    text += '\n';
    text += kCopyright;
    text += '\n';
    text += kLicence;
    text +=
        "\nThis is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

}  // namespace about
