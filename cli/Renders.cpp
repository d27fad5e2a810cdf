// Each render is the single render's path on its own picture, so its bytes are the same whatever
// runs beside it; only the threads it may use differ, and the methods' bytes never depend on them.
#include "cli/Renders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "cli/PictureSize.h"
#include "halftone/Threads.h"
#include "image/BmpFormat.h"
#include "image/MyDIB.h"
#include "image/PictureWriter.h"
#include "image/PngWriter.h"
#include "image/StoredRows.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodColours.h"
#include "pipeline/RenderRows.h"
#include "pipeline/ToGray.h"
#include "platform/File.h"
#include "platform/MemoryFile.h"
#include "platform/ReplaceFile.h"
#include "quality/Reference.h"
#include "stream/BandedRows.h"
#include "stream/FileStream.h"
#include "stream/StreamOrHold.h"

namespace cli {

std::string InputLabel(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

namespace {

bool Load(Input& input, image::CMyDIB& picture, Messages& messages) {
    int loaded = 0;
    if (input.bytes) {
        platform::MemoryFile file(*input.bytes);
        loaded = picture.Read(file);
    } else {
        // Opened here rather than by Load, whose text is the dialog's: "PATH: reason" instead.
        const platform::OpenResult opened = platform::OpenForReading(input.name);
        if (!opened.file) {
            if (!input.failed.exchange(true))
                messages.Error(input.name + ": " + platform::DescribeError(opened.error));
            return false;
        }
        loaded = picture.Read(*opened.file);
        opened.file->Close();
    }
    if (loaded) return true;
    if (!input.failed.exchange(true))
        messages.Error(InputLabel(input.name) + ": " + picture.GetLastError().message);
    return false;
}

// Where the job's output goes: within its folder when it has one, else the path as given.
platform::Destination DestinationOf(const RenderJob& job, const RunSettings& settings) {
    if (job.output == "-") return "/dev/stdout";
    if (!settings.folder) return job.output;
    return {settings.folder, job.output.substr(job.output.rfind('/') + 1)};
}

pipeline::RenderSpec SpecOf(const std::optional<MethodChoice>& choice, bool gray);

// Writes the picture's stored rows; returns the file's size, or nothing once the failure is told.
std::optional<std::uint64_t> Write(const image::CMyDIB& picture, const RenderJob& job,
                                   const RunSettings& settings, parallel::ThreadPool* pool,
                                   Messages& messages) {
    const platform::Destination destination = DestinationOf(job, settings);
    const std::string label = job.output == "-" ? "standard output" : job.output;
    if (job.format == image::OutputFormat::kBmp) {
        // BMP rows go out straight from the picture: no copy of a large block.
        const image::WriteResult written =
            image::WritePicture(picture, destination, job.format, pool);
        switch (written.kind) {
            case image::WriteFailure::kNone:
                return image::kBmpHeadersSize + picture.GetBlockSize();
            case image::WriteFailure::kRefused:
                messages.Error(label + ": " + written.message);
                return std::nullopt;
            case image::WriteFailure::kInputOutput:
                messages.Error(label + ": " + written.message);
                return std::nullopt;
        }
    }
    // A palette method's PNG keeps the palette's order, which a survey of the result cannot tell.
    const std::optional<image::PictureColours> palette =
        job.format == image::OutputFormat::kPng && job.method && job.method->method->NeedsPalette()
            ? pipeline::PossibleColours(SpecOf(job.method, settings.gray))
            : std::nullopt;
    const image::EncodedFile file = palette
                                        ? image::EncodePng(image::RowsOf(picture), *palette, pool)
                                        : image::EncodePicture(picture, job.format, pool);
    if (!file.refusal.empty()) {
        messages.Error(label + ": " + file.refusal);
        return std::nullopt;
    }
    if (const int error = platform::WriteFileReplacing(destination, {file.bytes}); error != 0) {
        messages.Error(label + ": " + platform::DescribeError(error));
        return std::nullopt;
    }
    return file.bytes.size();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The crop of a work image, as a work image of its own.
std::vector<std::uint8_t> CropOf(const std::uint8_t* work, std::int32_t width,
                                 const sheet::Rect& crop) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(crop.width) * crop.height * 3);
    const std::size_t rowBytes = static_cast<std::size_t>(crop.width) * 3;
    for (std::int32_t y = 0; y < crop.height; ++y)
        std::memcpy(out.data() + rowBytes * y,
                    work + (static_cast<std::size_t>(crop.y + y) * width + crop.x) * 3, rowBytes);
    return out;
}

pipeline::RenderSpec SpecOf(const std::optional<MethodChoice>& choice, bool gray) {
    if (!choice) return {nullptr, 0, gray};
    return {choice->method, choice->levelCount, gray, choice->palette, choice->device};
}

bool IsStream(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

// How the render holds its picture (stream/StreamOrHold.h).
stream::Holding HoldingOf(const Input& input, const RenderJob& job, const RunSettings& settings,
                          const PictureSize& size) {
    stream::RenderFacts facts;
    facts.method = job.method.has_value();
    facts.figures = settings.figures;
    facts.crop = settings.keepCrop;
    facts.inputIsFile = !input.bytes;
    facts.header = size;
    facts.outputIsFile = !job.output.empty() && job.output != "-" && !IsStream(job.output);
    facts.format = job.format;
    facts.coloursKnown = pipeline::PossibleColours(SpecOf(job.method, settings.gray)).has_value();
    return stream::StreamOrHold(facts).holding;
}

// The render as a stream of row bands (stream/FileStream.h), so that no whole picture is held;
// nullopt when the stream declines the file after all, for the held picture's path.
std::optional<RenderOutcome> RunStreamed(Input& input, const RenderJob& job,
                                         const RunSettings& settings, Messages& messages) {
    const stream::StreamResult result = stream::RenderFileStream(
        input.name, DestinationOf(job, settings), job.format, SpecOf(job.method, settings.gray));
    RenderOutcome outcome;
    outcome.width = result.width;
    outcome.height = result.height;
    switch (result.kind) {
        case stream::StreamResult::kNotStreamed:
            return std::nullopt;
        case stream::StreamResult::kDone:
            break;
        case stream::StreamResult::kCannotRead:
            if (!input.failed.exchange(true))
                messages.Error(InputLabel(input.name) + ": " + result.message);
            return outcome;
        case stream::StreamResult::kNoMemory: {
            const std::string text = pipeline::NoMemoryMessage(job.method->method->function,
                                                               result.width, result.height);
            messages.Error(InputLabel(input.name) + ": " + text);
            return outcome;
        }
        case stream::StreamResult::kCannotWrite:
            messages.Error(job.output + ": " + result.message);
            return outcome;
        case stream::StreamResult::kRefused:
            messages.Error(job.output + ": " + result.message);
            return outcome;
    }
    report::RenderRecord& record = outcome.record;
    record.input = input.name;
    record.gray = settings.gray;
    record.method = ChoiceName(*job.method);
    record.code = job.method->method->code;
    record.levels = ChoiceValuesPerChannel(*job.method);
    record.ms = result.methodMs;
    record.output = job.output;
    record.bytes = result.fileBytes;
    outcome.done = true;
    return outcome;
}

RenderOutcome RunOne(std::vector<Input>& inputs, const RenderJob& job, const RunSettings& settings,
                     stream::Holding holding, parallel::ThreadPool& pool, Messages& messages) {
    RenderOutcome outcome;
    Input& input = inputs[job.input];
    if (settings.noClobber && !job.output.empty() && job.output != "-" && Exists(job.output)) {
        outcome.skipped = true;
        return outcome;
    }
    if (input.failed.load()) return outcome;
    if (holding == stream::Holding::kStream)
        if (std::optional<RenderOutcome> streamed = RunStreamed(input, job, settings, messages))
            return std::move(*streamed);

    image::CMyDIB picture;
    if (!Load(input, picture, messages)) return outcome;
    const std::int32_t width = picture.GetWidth(), height = picture.GetHeight();
    outcome.width = width;
    outcome.height = height;
    const sheet::Rect crop = settings.crop.value_or(sheet::DefaultCrop(width, height));
    if (settings.keepCrop && (crop.width < 1 || crop.height < 1 || crop.x < 0 || crop.y < 0 ||
                              crop.x > width - crop.width || crop.y > height - crop.height)) {
        if (!input.failed.exchange(true))
            messages.Error(InputLabel(input.name) + ": the crop " + std::to_string(crop.width) +
                           "x" + std::to_string(crop.height) + "+" + std::to_string(crop.x) + "+" +
                           std::to_string(crop.y) + " does not lie within the picture of " +
                           std::to_string(width) + " x " + std::to_string(height) + " pixels");
        return outcome;
    }

    report::RenderRecord& record = outcome.record;
    record.input = input.name;
    record.gray = settings.gray;
    if (holding != stream::Holding::kHeldWork) {
        // Band by band in the stored rows: the work image is never touched.
        const MethodChoice& choice = *job.method;
        record.method = ChoiceName(choice);
        record.code = choice.method->code;
        record.levels = ChoiceValuesPerChannel(choice);
        if (stream::ProcessInBands(picture, SpecOf(choice, settings.gray), 0, &record.ms) ==
            pipeline::Applied::kNoMemory) {
            const std::string text =
                pipeline::NoMemoryMessage(choice.method->function, width, height);
            messages.Error(InputLabel(input.name) + ": " + text);
            return outcome;
        }
    } else {
        picture.BitsToWork();
        std::uint8_t* work = picture.GetWork();
        // The picture the method is given, for the figures: the gray pass runs on it apart.
        std::vector<std::uint8_t> given;
        if (settings.figures && job.method)
            given.assign(work, work + static_cast<std::size_t>(width) * height * 3);
        pipeline::RenderRows render(SpecOf(job.method, settings.gray), width, height,
                                    pipeline::RenderRows::kWholePicture);
        const pipeline::Applied applied = render.Rows(work, height);
        if (job.method) {
            const MethodChoice& choice = *job.method;
            record.method = ChoiceName(choice);
            record.code = choice.method->code;
            record.levels = ChoiceValuesPerChannel(choice);
            record.ms = render.MethodMilliseconds();
            if (applied == pipeline::Applied::kNoMemory) {
                const std::string text =
                    pipeline::NoMemoryMessage(choice.method->function, width, height);
                messages.Error(InputLabel(input.name) + ": " + text);
                return outcome;
            }
            if (settings.figures) {
                if (settings.gray) pipeline::ToGray(given.data(), width, height);
                record.figures =
                    quality::MeasureAgainstReference(given.data(), work, width, height, &pool);
            }
        }
        if (settings.keepCrop) outcome.crop = CropOf(work, width, crop);
        picture.WorkToBits();
    }
    picture.ReleaseWork();  // its pages can then hold the output file's

    if (!job.output.empty()) {
        const auto bytes = Write(picture, job, settings, &pool, messages);
        if (!bytes) return outcome;
        record.output = job.output;
        record.bytes = *bytes;
    }
    outcome.done = true;
    return outcome;
}

// A render's memory beside its picture: the stream's bands and error rows, the figures' strips,
// the writers' buffers.
constexpr std::uint64_t kWorkingBytes = std::uint64_t{64} << 20;

// About the most a render holds at once, from its picture's header: the gate's measure.
std::uint64_t MemoryNeed(const Input& input, const RenderJob& job, const RunSettings& settings,
                         const PictureSize& size, stream::Holding holding, std::uint64_t budget) {
    if (!size.known) return budget;  // no telling: it runs alone
    const std::uint64_t stride = image::StrideOf(24, size.width);
    const std::uint64_t rows = stride * static_cast<std::uint64_t>(size.height);
    const std::uint64_t work =
        std::uint64_t{3} * static_cast<std::uint64_t>(size.width) * size.height;
    if (holding == stream::Holding::kStream) return kWorkingBytes + 16 * stride + size.streamHeld;
    // The decoded rows, the encoded output, and the copy of standard input a render reads.
    std::uint64_t need = kWorkingBytes + 2 * rows + (input.bytes ? input.bytes->size() : 0);
    if (holding == stream::Holding::kHeldWork) need += work;  // the work image
    if (settings.figures && job.method) need += work;         // the picture the method was given
    return need;
}

std::string JobName(const RenderJob& job) {
    return job.method ? ChoiceName(*job.method) : std::string("the picture");
}

}  // namespace

std::string OutputsThatAreInputs(const std::vector<Input>& inputs,
                                 const std::vector<RenderJob>& jobs) {
    if (jobs.size() < 2) return {};
    struct Identity {
        dev_t device;
        ino_t inode;
    };
    std::vector<Identity> read(inputs.size());
    std::vector<bool> named(inputs.size(), false);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        struct stat st {};
        if (inputs[i].bytes || ::stat(inputs[i].name.c_str(), &st) != 0) continue;
        read[i] = {st.st_dev, st.st_ino};
        named[i] = true;
    }
    for (const RenderJob& job : jobs) {
        struct stat st {};
        if (job.output.empty() || job.output == "-" || ::stat(job.output.c_str(), &st) != 0)
            continue;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (named[i] && read[i].device == st.st_dev && read[i].inode == st.st_ino)
                return job.output + " (" + JobName(job) + " on " + inputs[job.input].name +
                       ") is also the input " + inputs[i].name +
                       ": a render would read what another writes; write the results into "
                       "another folder";
    }
    return {};
}

std::vector<RenderOutcome> RunRenders(
    std::vector<Input>& inputs, const std::vector<RenderJob>& jobs, const RunSettings& settings,
    Messages& messages, const std::function<void(std::size_t, const RenderOutcome&)>& afterEach) {
    std::vector<RenderOutcome> outcomes(jobs.size());
    std::atomic<std::size_t> next{0};
    const int slots =
        std::clamp<int>(settings.slots, 1, static_cast<int>(std::max<std::size_t>(1, jobs.size())));
    // Every slot gets an even share; a share is at least the slot's own thread.
    const int share = std::max(1, settings.threads / slots);

    // Each picture's size, once, before any render holds it: it decides how the render holds it.
    std::vector<PictureSize> sizes(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        sizes[i] = inputs[i].bytes ? ProbePictureBytes(*inputs[i].bytes)
                                   : ProbePictureFile(inputs[i].name);

    const auto slot = [&] {
        parallel::ThreadPool pool(share, settings.sharing);
        const halftone::ThisThreadPoolScope poolScope(&pool);
        for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            const RenderJob& job = jobs[i];
            const stream::Holding holding =
                HoldingOf(inputs[job.input], job, settings, sizes[job.input]);
            MemoryGate* const gate = settings.memory;
            const std::uint64_t need = gate == nullptr
                                           ? 0
                                           : MemoryNeed(inputs[job.input], job, settings,
                                                        sizes[job.input], holding, gate->Budget());
            if (gate != nullptr && need > gate->Budget()) {
                const PictureSize& size = sizes[job.input];
                const std::string text = JobName(job) + " on " + std::to_string(size.width) +
                                         " x " + std::to_string(size.height) + " needs about " +
                                         MebibytesText(need) + ", more than the " +
                                         MebibytesText(gate->Budget()) +
                                         " of memory this run may use";
                messages.Error(InputLabel(inputs[job.input].name) + ": " + text);
                outcomes[i] = RenderOutcome{};
                afterEach(i, outcomes[i]);
                continue;
            }
            if (gate != nullptr) gate->Acquire(need);
            try {
                outcomes[i] = RunOne(inputs, job, settings, holding, pool, messages);
            } catch (const std::bad_alloc&) {
                messages.Error(InputLabel(inputs[job.input].name) + ": not enough memory for " +
                               JobName(job));
                outcomes[i] = RenderOutcome{};
            }
            if (gate != nullptr) gate->Release(need);
            afterEach(i, outcomes[i]);
        }
    };

    std::vector<std::jthread> others;
    try {
        for (int s = 1; s < slots; ++s) others.emplace_back(slot);
    } catch (const std::system_error&) {
        // No more threads to be had: the slots started share the jobs.
    }
    slot();
    others.clear();  // joins
    return outcomes;
}

}  // namespace cli
