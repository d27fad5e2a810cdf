// decode-picture IN OUT.bmp: the picture as the entry point reads it, as a 24-bit BMP, for
// comparing Quenby's decoding with other programs' (scripts/check-readers).
#include <cstdio>
#include <string>

#include "image/BmpWriter.h"
#include "image/MyDIB.h"
#include "platform/ReplaceFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: decode-picture IN OUT.bmp\n");
        return 2;
    }
    image::CMyDIB picture;
    if (!picture.Load(argv[1])) {
        std::fprintf(stderr, "%s: %s\n", argv[1], picture.GetLastError().message.c_str());
        return 1;
    }
    const auto file = image::EncodeBmp24(picture);
    if (!file || platform::WriteFileReplacing(argv[2], {*file}) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
