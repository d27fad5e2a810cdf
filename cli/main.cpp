// quenby-render: one display's processing, from the command line.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "halftone/Threads.h"
#include "image/MyDIB.h"
#include "image/PictureWriter.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/ProcessPicture.h"
#include "platform/File.h"

#ifndef QUENBY_VERSION
#define QUENBY_VERSION "0"
#endif

namespace {

constexpr const char* kProgram = "quenby-render";

int Fail(const std::string& message) {
    std::cerr << kProgram << ": " << message << '\n';
    return 1;
}

void ListMethods() {
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        std::cout << m.code << '\t' << m.function << '\t' << m.caption << '\n';
}

int Render(const cli::Options& options) {
    image::CMyDIB picture;
    if (!picture.Load(options.input)) {
        const image::LoadError& error = picture.GetLastError();
        // "Unable to open file: PATH (reason)": the dialog's text, and why, for a script's log.
        if (error.kind == image::LoadFailure::kCannotOpen) return Fail(error.message);
        return Fail(options.input + ": " + error.message);
    }

    pipeline::ProcessSettings settings;
    settings.code = options.method->code;
    settings.gray = options.gray;
    const std::int32_t levels = options.levels.value_or(1);
    settings.levels = {levels, levels, levels};
    if (pipeline::ProcessPicture(picture, settings) == pipeline::Applied::kNoMemory)
        return Fail(pipeline::NoMemoryMessage(options.method->function, picture.GetWidth(),
                                              picture.GetHeight()));
    picture.ReleaseWork();  // its pages can then hold the output file's

    const image::WriteResult written =
        image::WritePicture(picture, options.output, options.format, halftone::ThreadPoolInUse());
    switch (written.kind) {
        case image::WriteFailure::kNone:
            return 0;
        case image::WriteFailure::kRefused:
            return Fail(options.output + ": " + written.message);
        case image::WriteFailure::kInputOutput:
            return Fail("cannot write " + options.output + ": " + written.message);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);

    const cli::ParseResult parsed =
        cli::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::cerr << kProgram << ": " << parsed.error << "\n\n" << cli::UsageText();
        return 2;
    }
    switch (parsed.options->action) {
        case cli::Action::kHelp:
            std::cout << cli::UsageText();
            return 0;
        case cli::Action::kVersion:
            std::cout << kProgram << ' ' << QUENBY_VERSION << '\n';
            return 0;
        case cli::Action::kListMethods:
            ListMethods();
            return 0;
        case cli::Action::kRender: {
            const parallel::ThreadSetting threads = parallel::ThreadsFromEnvironment();
            if (threads.threads == 0) {
                std::cerr << kProgram << ": " << threads.error << '\n';
                return 2;
            }
            // A count the user gave is taken as it is; the machine's own gives way to other work.
            parallel::ThreadPool pool(threads.threads, threads.given
                                                           ? parallel::Sharing::kExact
                                                           : parallel::Sharing::kYieldToLoad);
            halftone::UseThreadPool(&pool);
            const int status = Render(*parsed.options);
            halftone::UseThreadPool(nullptr);
            return status;
        }
    }
    return 0;
}
