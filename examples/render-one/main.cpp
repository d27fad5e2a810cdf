// render-one INPUT METHOD OUTPUT.png: one method over one picture, with Quenby's own reader,
// method table and writer, as a program outside the tree links them.
#include <cstdio>
#include <string>

#include "image/MyDIB.h"
#include "image/PictureWriter.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/ProcessPicture.h"

// Looks up the method, loads the picture, processes it in place and writes it as a PNG; the first
// step that fails ends the run with a message on stderr. Exit code 2 means the arguments were
// rejected, before the input is opened; 1 means loading, memory or writing failed; 0 means the
// picture was written.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render-one INPUT METHOD OUTPUT.png\n");
        return 2;
    }
    const pipeline::MethodInfo* method = pipeline::FindMethod(argv[2]);
    // The null test comes first, so an unknown name never reaches the call through the pointer.
    if (method == nullptr || method->TakesLevelCount()) {
        std::fprintf(stderr, "render-one: %s is not a method that takes no level count\n", argv[2]);
        return 2;
    }
    image::CMyDIB picture;
    if (!picture.Load(argv[1])) {
        std::fprintf(stderr, "render-one: %s: %s\n", argv[1],
                     picture.GetLastError().message.c_str());
        return 1;
    }
    if (pipeline::ProcessPicture(picture, {method, 0, false}) == pipeline::Applied::kNoMemory) {
        std::fprintf(
            stderr, "render-one: %s\n",
            pipeline::NoMemoryMessage(method->function, picture.GetWidth(), picture.GetHeight())
                .c_str());
        return 1;
    }
    const image::WriteResult written =
        image::WritePicture(picture, std::string(argv[3]), image::OutputFormat::kPng);
    if (written.kind != image::WriteFailure::kNone) {
        std::fprintf(stderr, "render-one: %s: %s\n", argv[3], written.message.c_str());
        return 1;
    }
    return 0;
}
