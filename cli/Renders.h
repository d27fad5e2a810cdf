// Running many renders side by side: each input through each method, every result measured and
// written on its own, the program's threads shared among the renders.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/MemoryBudget.h"
#include "cli/Messages.h"
#include "cli/MethodList.h"
#include "image/MyDIB.h"
#include "image/OutputFormat.h"
#include "parallel/ThreadPool.h"
#include "platform/ReplaceFile.h"
#include "report/MetricsTable.h"
#include "resize/ResizePlan.h"
#include "sheet/ContactSheet.h"

namespace cli {

// An input picture: a file read by name at each render, or standard input read once.
struct Input {
    std::string name;                                // as the user gave it
    std::optional<std::vector<std::uint8_t>> bytes;  // standard input's, read beforehand
    std::atomic<bool> failed{false};                 // its failure has been told
    // Decoded once for the renders of it, when RunRenders finds room: they read its rows band by
    // band, each band going to its output's writer as it comes.
    bool shared = false;
    std::once_flag decoded;
    std::shared_ptr<const image::CMyDIB> picture;  // null until decoded, or when that failed
};

// "standard input" for -, the name otherwise: what messages call the input.
std::string InputLabel(const std::string& name);

struct RenderJob {
    std::size_t input = 0;               // index into the inputs
    std::optional<MethodChoice> method;  // none: the picture as the methods are given it
    std::string output;                  // the file to write; empty: none; "-": standard output
    image::OutputFormat format = image::OutputFormat::kPng;
};

struct RenderOutcome {
    bool done = false;     // the render ran and its output is written
    bool skipped = false;  // --no-clobber found its output there
    report::RenderRecord record;
    std::vector<std::uint8_t> crop;      // the crop's work image, when one was asked for
    std::int32_t width = 0, height = 0;  // the picture's
};

struct RunSettings {
    bool gray = false;
    bool figures = false;  // measure each result against the picture its method was given
    bool noClobber = false;
    // Keep this part of every result (sheet::DefaultCrop when none is given).
    bool keepCrop = false;
    std::optional<sheet::Rect> crop;
    int slots = 1;    // renders side by side
    int threads = 1;  // threads in all, shared out among the slots
    parallel::Sharing sharing = parallel::Sharing::kExact;  // of each slot's pool
    // Renders start only while what they hold fits its budget; none: as slots come free.
    MemoryGate* memory = nullptr;
    // Set: every output but "-" is this folder's path and a name, and is written in it only.
    std::shared_ptr<const platform::OutputFolder> folder;
    // Every picture brought to this frame as it is loaded, before the gray pass and the method.
    std::optional<resize::Frame> resize;
    bool keepOrientation = false;  // the rows as stored, whatever an EXIF orientation says
};

// Why the run is refused when an output is also an input (by device and inode): a render would
// read what another has written, or has not yet, so its result would depend on -j. Empty when
// none is, and for a single render, which reads its input before its output replaces it.
std::string OutputsThatAreInputs(const std::vector<Input>& inputs,
                                 const std::vector<RenderJob>& jobs);

// Runs every job, slots at a time, and returns their outcomes in the jobs' order. A render that
// alone needs more than the memory budget is refused with a reason. Failures are
// told through messages, naming the file, once per input; the other jobs still run. afterEach is
// called, from the thread that ran it, once each job is over (done, skipped or failed).
std::vector<RenderOutcome> RunRenders(
    std::vector<Input>& inputs, const std::vector<RenderJob>& jobs, const RunSettings& settings,
    Messages& messages, const std::function<void(std::size_t, const RenderOutcome&)>& afterEach);

}  // namespace cli
