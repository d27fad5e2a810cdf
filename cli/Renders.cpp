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
#include "image/BmpWriter.h"
#include "image/ColourSurvey.h"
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
#include "resize/ResizePicture.h"
#include "stream/BandedRows.h"
#include "stream/FileStream.h"
#include "stream/OutputRows.h"
#include "stream/StreamOrHold.h"

namespace cli {

std::string InputLabel(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

namespace {

bool Load(Input& input, const RunSettings& settings, image::CMyDIB& picture, Messages& messages) {
    picture.KeepStoredOrientation(settings.keepOrientation);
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
    if (loaded && settings.resize)
        loaded = picture.Take(resize::ResizePicture(picture, *settings.resize));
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

// lstat does not follow a link, so a symbolic link whose target is gone still counts as existing
// and --no-clobber leaves it alone.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The crop of a work image, as a work image of its own.
std::vector<std::uint8_t> CropOf(const std::uint8_t* work, std::int32_t width,
                                 const sheet::Rect& crop) {
    // The cast comes first so that the product is reckoned in size_t and not in 32 bits. The
    // caller must have checked that the crop lies within the picture, as RunOne does.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(crop.width) * crop.height * 3);
    const std::size_t rowBytes = static_cast<std::size_t>(crop.width) * 3;
    // Work rows are width * 3 bytes apart without padding, so the crop is gathered row by row. In
    // a picture 10 wide, a crop of 2 pixels at x 5, y 3 starts at byte (3 * 10 + 5) * 3 = 105 and
    // takes 6 bytes.
    for (std::int32_t y = 0; y < crop.height; ++y)
        std::memcpy(out.data() + rowBytes * y,
                    work + (static_cast<std::size_t>(crop.y + y) * width + crop.x) * 3, rowBytes);
    return out;
}

pipeline::RenderSpec SpecOf(const std::optional<MethodChoice>& choice, bool gray) {
    if (!choice) return {nullptr, 0, gray};
    return {choice->method,  choice->levelCount, gray,
            choice->options, choice->palette,    choice->device};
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

// What a render's record says before it runs: its input, and its method's names and values.
void NameRecord(report::RenderRecord& record, const Input& input, const RenderJob& job,
                const RunSettings& settings) {
    record.input = input.name;
    record.gray = settings.gray;
    if (!job.method) return;
    record.method = ChoiceName(*job.method);
    record.code = job.method->method->code;
    record.valuesPerChannel = ChoiceValuesPerChannel(*job.method);
}

// The render as a stream of row bands (stream/FileStream.h), so that no whole picture is held;
// nullopt when the stream declines the file after all, for the held picture's path.
std::optional<RenderOutcome> RunStreamed(Input& input, const RenderJob& job,
                                         const RunSettings& settings, Messages& messages) {
    const stream::StreamResult result =
        stream::RenderFileStream(input.name, DestinationOf(job, settings), job.format,
                                 SpecOf(job.method, settings.gray), 0, settings.resize);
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
    NameRecord(record, input, job, settings);
    record.ms = result.methodMs;
    record.output = job.output;
    record.bytes = result.fileBytes;
    outcome.done = true;
    return outcome;
}

// Whether the crop asked for lies within the picture; told once for the input when not.
bool CropFits(Input& input, const sheet::Rect& crop, std::int32_t width, std::int32_t height,
              const RunSettings& settings, Messages& messages) {
    if (!settings.keepCrop || (crop.width >= 1 && crop.height >= 1 && crop.x >= 0 && crop.y >= 0 &&
                               crop.x <= width - crop.width && crop.y <= height - crop.height))
        return true;
    if (!input.failed.exchange(true))
        messages.Error(InputLabel(input.name) + ": the crop " + std::to_string(crop.width) + "x" +
                       std::to_string(crop.height) + "+" + std::to_string(crop.x) + "+" +
                       std::to_string(crop.y) + " does not lie within the picture of " +
                       std::to_string(width) + " x " + std::to_string(height) + " pixels");
    return false;
}

// A render of a picture decoded once for many: each band of its rows is copied from the shared
// picture, rendered, measured and cropped from the band alone (the picture the method was given
// read again from the shared rows), and then written out by the output's writer, or put into the
// render's own rows where the output's form shows only in the whole result. No work image and no
// copy of the given picture is held.
class SharedBands final : public stream::StoredBands {
public:
    // Into own's rows when it is given, else to out in file (when given).
    SharedBands(const image::CMyDIB& shared, image::CMyDIB* own, stream::OutputRows* out,
                platform::ReplacingFile* file, bool gray, quality::ReferenceMeter* meter,
                const sheet::Rect* crop, std::vector<std::uint8_t>* cropped)
        : m_shared(shared),
          m_own(own),
          m_out(out),
          m_file(file),
          m_width(shared.GetWidth()),
          m_height(shared.GetHeight()),
          m_stride(shared.GetStride()),
          m_gray(gray),
          m_meter(meter),
          m_crop(crop),
          m_cropped(cropped) {}

    bool InPlace() const override { return m_own != nullptr; }

    std::uint8_t* Fetch(std::int32_t top, std::int32_t count, std::uint8_t* place) override {
        const std::size_t at = At(top, count);
        std::uint8_t* rows = m_own != nullptr ? m_own->GetBits() + at : place;
        std::memcpy(rows, m_shared.GetBits() + at, m_stride * static_cast<std::size_t>(count));
        return rows;
    }

    bool Store(std::int32_t top, std::int32_t count, const std::uint8_t* stored) override {
        const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 3;
        try {
            m_result.resize(rowBytes * static_cast<std::size_t>(count));
            WorkRows(stored, count, m_result.data());
            if (m_meter != nullptr) {
                m_given.resize(m_result.size());
                WorkRows(m_shared.GetBits() + At(top, count), count, m_given.data());
                if (m_gray) pipeline::ToGray(m_given.data(), m_width, count);
                m_meter->Add(m_given.data(), m_result.data(), count);
            }
        } catch (const std::bad_alloc&) {
            m_noMemory = true;
            return false;
        }
        if (m_crop != nullptr) {
            const std::size_t cropBytes = static_cast<std::size_t>(m_crop->width) * 3;
            for (std::int32_t y = std::max(top, m_crop->y);
                 y < std::min(top + count, m_crop->y + m_crop->height); ++y)
                std::memcpy(m_cropped->data() + cropBytes * static_cast<std::size_t>(y - m_crop->y),
                            m_result.data() + rowBytes * static_cast<std::size_t>(y - top) +
                                static_cast<std::size_t>(m_crop->x) * 3,
                            cropBytes);
        }
        if (m_out != nullptr) m_writeError = m_out->Write(*m_file, top, count, stored);
        return m_writeError == 0;
    }

    bool NoMemory() const { return m_noMemory; }
    int WriteError() const { return m_writeError; }

private:
    // Where the stored rows of lines top..top + count − 1 begin.
    std::size_t At(std::int32_t top, std::int32_t count) const {
        return m_stride * static_cast<std::size_t>(m_height - top - count);
    }

    // Stored rows (the band's bottom line first) as top-down work rows.
    void WorkRows(const std::uint8_t* stored, std::int32_t count, std::uint8_t* work) const {
        const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 3;
        for (std::int32_t i = 0; i < count; ++i)
            std::memcpy(work + rowBytes * static_cast<std::size_t>(i),
                        stored + m_stride * static_cast<std::size_t>(count - 1 - i), rowBytes);
    }

    const image::CMyDIB& m_shared;
    image::CMyDIB* m_own;
    stream::OutputRows* m_out;
    platform::ReplacingFile* m_file;
    std::int32_t m_width, m_height;
    std::size_t m_stride;
    bool m_gray;
    quality::ReferenceMeter* m_meter;
    const sheet::Rect* m_crop;
    std::vector<std::uint8_t>* m_cropped;
    std::vector<std::uint8_t> m_result, m_given;
    bool m_noMemory = false;
    int m_writeError = 0;
};

// The input decoded once, by the first render that needs it; null once that failed (told).
const image::CMyDIB* SharedPicture(Input& input, const RunSettings& settings, Messages& messages) {
    std::call_once(input.decoded, [&] {
        auto picture = std::make_shared<image::CMyDIB>();
        if (!Load(input, settings, *picture, messages)) return;
        picture->ReleaseWork();
        input.picture = std::move(picture);
    });
    return input.picture.get();
}

// Whether a shared render's output can take its bands as they come: a file that takes writes at
// offsets, in a format written a band at a time, in a form known before the first row (the
// method's colours, or the picture's own when it is written as it is); or no output at all.
bool SharedStreamsOut(const RenderJob& job, const RunSettings& settings) {
    if (job.output.empty()) return true;
    if (job.output == "-" || IsStream(job.output) || !stream::StreamWrites(job.format))
        return false;
    if (job.format != image::OutputFormat::kPng) return true;
    if (job.method) return pipeline::PossibleColours(SpecOf(job.method, settings.gray)).has_value();
    return !settings.gray;
}

// The writer a shared render's bands go into as they come, when its output's form is known
// before the first row (SharedStreamsOut); null for the held rows' path.
std::unique_ptr<stream::OutputRows> BandWriter(const image::CMyDIB& shared, const RenderJob& job,
                                               const pipeline::RenderSpec& renderSpec,
                                               std::int32_t band, parallel::ThreadPool* pool) {
    if (!stream::StreamWrites(job.format)) return nullptr;
    const stream::RowsShape shape{shared.GetWidth(), shared.GetHeight(), shared.GetStride()};
    if (job.format == image::OutputFormat::kPng) {
        std::optional<image::PictureColours> colours = pipeline::PossibleColours(renderSpec);
        // The picture written as it is takes the form the held picture's survey gives.
        if (!colours && renderSpec.method == nullptr && !renderSpec.gray)
            colours = image::SurveyColours(image::RowsOf(shared), pool);
        if (!colours) return nullptr;
        auto png = std::make_unique<stream::PngOutput>(shape, *colours, pool);
        if (!png->Ok()) return nullptr;  // refused as the held path refuses it
        return png;
    }
    if (job.format == image::OutputFormat::kBmp) {
        const auto headers = image::EncodeBmpHeaders(shared);
        if (!headers) return nullptr;  // refused as the held path refuses it
        return std::make_unique<stream::BmpOutput>(shape, *headers);
    }
    auto netpbm = std::make_unique<stream::NetpbmOutput>(shape, job.format);
    if (!netpbm->Ok(band)) throw std::bad_alloc();
    return netpbm;
}

// A render of a shared picture, band by band, each band written out as it comes where the
// output's form is known beforehand; else into its own rows, then written as any other (and so,
// with hold, when a pixel fell outside the form it was given).
RenderOutcome RunShared(Input& input, const image::CMyDIB& shared, const RenderJob& job,
                        const RunSettings& settings, parallel::ThreadPool& pool, Messages& messages,
                        bool hold = false) {
    RenderOutcome outcome;
    const std::int32_t width = shared.GetWidth(), height = shared.GetHeight();
    outcome.width = width;
    outcome.height = height;
    const sheet::Rect crop = settings.crop.value_or(sheet::DefaultCrop(width, height));
    if (!CropFits(input, crop, width, height, settings, messages)) return outcome;
    report::RenderRecord& record = outcome.record;
    NameRecord(record, input, job, settings);
    const auto noMemory = [&] {
        const std::string text =
            job.method ? pipeline::NoMemoryMessage(job.method->method->function, width, height)
                       : "not enough memory for the picture";
        messages.Error(InputLabel(input.name) + ": " + text);
        return outcome;
    };
    const std::string label = job.output == "-" ? "standard output" : job.output;
    if (!job.output.empty() && job.format == image::OutputFormat::kBmp &&
        !image::EncodeBmpHeaders(shared)) {
        messages.Error(label + ": " + image::kTooLargeForBmp);
        return outcome;
    }
    const auto cannotWrite = [&](int error) {
        messages.Error(label + ": " + platform::DescribeError(error));
        return outcome;
    };
    const pipeline::RenderSpec renderSpec = SpecOf(job.method, settings.gray);
    const std::int32_t band = std::min(stream::BandRowsFor(renderSpec.method, width), height);
    pipeline::RenderRows render(renderSpec, width, height, band);
    if (render.Start() == pipeline::Applied::kNoMemory) return noMemory();
    std::unique_ptr<stream::OutputRows> out;
    std::unique_ptr<platform::ReplacingFile> file;
    if (!job.output.empty() && !hold && (out = BandWriter(shared, job, renderSpec, band, &pool))) {
        platform::ReplacingFile::Opened target =
            platform::ReplacingFile::Open(DestinationOf(job, settings));
        if (target.direct) {
            out.reset();
        } else if (!target.file) {
            return cannotWrite(target.error);
        } else {
            file = std::move(target.file);
            int error = file->Reserve(out->FileBytes());
            if (error == 0) error = file->WriteAt(0, out->Header());
            if (error != 0) return cannotWrite(error);
        }
    }
    image::CMyDIB own;
    const bool held = !job.output.empty() && out == nullptr;
    if (held && !own.ShapeOf(shared)) return noMemory();
    std::optional<quality::ReferenceMeter> meter;
    if (settings.figures && job.method) {
        const std::optional<image::PictureColours> colours = pipeline::PossibleColours(renderSpec);
        meter.emplace(width, height, colours && colours->gray);
    }
    if (settings.keepCrop)
        outcome.crop.resize(static_cast<std::size_t>(crop.width) * crop.height * 3);
    SharedBands bands(shared, held ? &own : nullptr, out.get(), file.get(), settings.gray,
                      meter ? &*meter : nullptr, settings.keepCrop ? &crop : nullptr,
                      &outcome.crop);
    if (shared.GetBlockSize() != 0) {
        switch (stream::RunBands(bands, render, width, height, shared.GetStride(), band)) {
            case stream::BandsOutcome::kDone:
                break;
            case stream::BandsOutcome::kNoMemory:
                return noMemory();
            case stream::BandsOutcome::kFailed: {
                if (bands.NoMemory()) return noMemory();
                const auto* png = dynamic_cast<const stream::PngOutput*>(out.get());
                if (png && png->Outcome() == image::PngRowsEncoder::Added::kOutsideForm) {
                    file.reset();  // its temporary goes
                    out.reset();
                    return RunShared(input, shared, job, settings, pool, messages, true);
                }
                if (png && png->Outcome() == image::PngRowsEncoder::Added::kNoMemory)
                    return noMemory();
                return cannotWrite(bands.WriteError());
            }
        }
    }
    record.ms = render.MethodMilliseconds();
    if (meter) record.figures = meter->Result();
    if (out) {
        if (const std::string refusal = out->Refusal(); !refusal.empty()) {
            messages.Error(label + ": " + refusal);
            return outcome;
        }
        if (const int error = file->Commit(); error != 0) return cannotWrite(error);
        record.output = job.output;
        record.bytes = out->FileBytes();
    } else if (held) {
        const auto bytes = Write(own, job, settings, &pool, messages);
        if (!bytes) return outcome;
        record.output = job.output;
        record.bytes = *bytes;
    }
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
    if (holding == stream::Holding::kStream && !input.shared)
        if (std::optional<RenderOutcome> streamed = RunStreamed(input, job, settings, messages))
            return std::move(*streamed);
    if (input.shared) {
        const image::CMyDIB* shared = SharedPicture(input, settings, messages);
        if (shared == nullptr) return outcome;
        return RunShared(input, *shared, job, settings, pool, messages);
    }

    image::CMyDIB picture;
    if (!Load(input, settings, picture, messages)) return outcome;
    const std::int32_t width = picture.GetWidth(), height = picture.GetHeight();
    outcome.width = width;
    outcome.height = height;
    const sheet::Rect crop = settings.crop.value_or(sheet::DefaultCrop(width, height));
    if (!CropFits(input, crop, width, height, settings, messages)) return outcome;

    report::RenderRecord& record = outcome.record;
    NameRecord(record, input, job, settings);
    if (holding != stream::Holding::kHeldWork) {
        // Band by band in the stored rows: the work image is never touched.
        const MethodChoice& choice = *job.method;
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

// The shared picture's rows in bytes.
std::uint64_t SharedBytes(const PictureSize& size) {
    return image::StrideOf(24, size.width) * static_cast<std::uint64_t>(size.height);
}

// About the most a render holds at once, from its picture's header: the gate's measure.
std::uint64_t MemoryNeed(const Input& input, const RenderJob& job, const RunSettings& settings,
                         const PictureSize& size, stream::Holding holding, std::uint64_t budget) {
    if (!size.known) return budget;  // no telling: it runs alone
    const std::uint64_t stride = image::StrideOf(24, size.width);
    const std::uint64_t rows = stride * static_cast<std::uint64_t>(size.height);
    const std::uint64_t work =
        std::uint64_t{3} * static_cast<std::uint64_t>(size.width) * size.height;
    if (holding == stream::Holding::kStream) {
        // The bands are the frame's when the stream resizes.
        const std::uint64_t bands =
            settings.resize ? std::max(stride, image::StrideOf(24, settings.resize->width))
                            : stride;
        return kWorkingBytes + 16 * bands + size.streamHeld;
    }
    // Its bands alone when they go straight out; else its own rows, and the encoded output but
    // for BMP, which goes out from the rows. The shared picture is counted once, apart.
    if (input.shared && SharedStreamsOut(job, settings)) return kWorkingBytes + 16 * stride;
    if (input.shared)
        return kWorkingBytes + rows + (job.format == image::OutputFormat::kBmp ? 0 : rows);
    // The decoded rows, the encoded output, and the copy of standard input a render reads.
    std::uint64_t need = kWorkingBytes + 2 * rows + (input.bytes ? input.bytes->size() : 0);
    if (holding == stream::Holding::kHeldWork) need += work;  // the work image
    if (settings.figures && job.method) need += work;         // the picture the method was given
    if (settings.resize) {  // the frame's rows beside the picture's, and its work image
        const std::uint64_t frame = static_cast<std::uint64_t>(settings.resize->width) *
                                    static_cast<std::uint64_t>(settings.resize->height);
        need += 4 * frame + 4 * static_cast<std::uint64_t>(settings.resize->height);
        if (holding == stream::Holding::kHeldWork || (settings.figures && job.method))
            need += 6 * frame;
    }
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

    // An input that two renders or more would each decode is decoded once and shared, when its
    // rows and the largest of those renders fit the budget together; its rows are counted from
    // the start of its first render to the end of its last.
    std::vector<std::size_t> readers(inputs.size(), 0);
    std::vector<std::atomic<std::size_t>> left(inputs.size());
    std::vector<std::uint64_t> held(inputs.size(), 0);
    for (const RenderJob& job : jobs) left[job.input].fetch_add(1);
    if (settings.memory != nullptr) {
        for (const RenderJob& job : jobs)
            // A stream that holds what its decoder needs (a progressive JPEG's coefficients) holds
            // more than the shared rows: such renders share them too.
            if (HoldingOf(inputs[job.input], job, settings, sizes[job.input]) !=
                    stream::Holding::kStream ||
                sizes[job.input].streamHeld != 0)
                ++readers[job.input];
        std::uint64_t room = settings.memory->Budget();
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // A resized picture's size is not its header's: each render holds its own.
            if (readers[i] < 2 || !sizes[i].known || settings.resize) continue;
            inputs[i].shared = true;
            std::uint64_t largest = 0;
            for (const RenderJob& job : jobs)
                if (job.input == i)
                    largest =
                        std::max(largest, MemoryNeed(inputs[i], job, settings, sizes[i],
                                                     HoldingOf(inputs[i], job, settings, sizes[i]),
                                                     settings.memory->Budget()));
            const std::uint64_t bytes = SharedBytes(sizes[i]);
            if (bytes > room || largest > room - bytes) {
                inputs[i].shared = false;
                continue;
            }
            room -= bytes;
            held[i] = bytes;
        }
    }
    // The first render of a shared input to be taken asks for its rows beside its own need, so
    // that a render of another input which needs the whole budget is not kept waiting by rows no
    // render of theirs has begun to use.
    std::vector<std::atomic<bool>> claimed(inputs.size());
    const auto over = [&](std::size_t input) {
        if (left[input].fetch_sub(1) != 1) return;
        inputs[input].picture.reset();
        if (held[input] != 0 && claimed[input].load()) settings.memory->Release(held[input]);
    };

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
                over(job.input);
                afterEach(i, outcomes[i]);
                continue;
            }
            const std::uint64_t rows =
                held[job.input] != 0 && !claimed[job.input].exchange(true) ? held[job.input] : 0;
            if (gate != nullptr) gate->Acquire(need + rows);
            try {
                outcomes[i] = RunOne(inputs, job, settings, holding, pool, messages);
            } catch (const std::bad_alloc&) {
                messages.Error(InputLabel(inputs[job.input].name) + ": not enough memory for " +
                               JobName(job));
                outcomes[i] = RenderOutcome{};
            }
            if (gate != nullptr) gate->Release(need);
            over(job.input);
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
