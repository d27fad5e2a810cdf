// The steps of one display.
#include "pipeline/Display.h"

#include <limits>

#include "image/DecodedPicture.h"
#include "platform/File.h"
#include "platform/MachineMemory.h"

namespace pipeline {
namespace {

// Applied on both sides of each dimension, so a frame loses 4 pixels of width and 4 of height to
// it.
constexpr std::int32_t kMargin = 2;

// The origin is the margin, so the result is in the client area's own coordinates: a client area
// of 100 x 80 gives a rectangle at (2, 2) of 96 x 76.
surface::Rect InnerArea(const surface::Rect& client) {
    return {kMargin, kMargin, client.width - 2 * kMargin, client.height - 2 * kMargin};
}

// A view and not a copy: it passes on the pointer from GetBits, so it is good only while the
// picture lives and keeps those rows.
surface::BottomUpPicture Rows(const image::CMyDIB& picture) {
    return {picture.GetBits(), picture.GetWidth(), picture.GetHeight(), picture.GetStride()};
}

// The whole picture stretched to the inner area; a picture without pixels leaves it cleared.
void DrawWhole(surface::DrawingSurface& surface, const surface::Rect& inner,
               const image::CMyDIB& picture) {
    // One zero side is enough, since the source rectangle would then have no area to stretch.
    if (picture.GetWidth() == 0 || picture.GetHeight() == 0) return surface.FillBackground(inner);
    surface.StretchPicture(inner, {0, 0, picture.GetWidth(), picture.GetHeight()}, Rows(picture));
}

// Refuses more than limit bytes of rows, and tells the sides it admits.
class RowLimit final : public image::SizeAdmission {
public:
    RowLimit(std::uint64_t limit, const SizeKnown& sizeKnown)
        : m_limit(limit), m_sizeKnown(sizeKnown) {}

    bool Refused() const { return m_refused; }

    // An empty result admits the size, and a text refuses it and gives the reason.
    std::optional<std::string> Refusal(std::int32_t width, std::int32_t height) override {
        // The height is widened to 64 bits before the multiplication, so the rows of a large
        // picture are not counted in 32 bits.
        const std::uint64_t rows = image::StrideOf(24, width) * static_cast<std::uint64_t>(height);
        // Rows of exactly the limit are admitted.
        if (rows > m_limit) {
            m_refused = true;
            // The need is rounded up and the limit down, so the two figures differ: 100.6 MiB
            // against a limit of 100.5 MiB reads 101 MiB and 100 MiB.
            return Amount(rows, true) + " of rows, more than a display may take on this machine (" +
                   Amount(m_limit, false) + ")";
        }
        // The test is needed because calling an empty std::function throws.
        if (m_sizeKnown) m_sizeKnown(width, height);
        return std::nullopt;
    }

private:
    // In MiB, rounded the way that keeps "more than" true; small amounts in bytes.
    static std::string Amount(std::uint64_t bytes, bool up) {
        constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
        if (bytes < kMiB) return std::to_string(bytes) + " bytes";
        // One byte over 1 MiB gives 2 MiB when rounded up and 1 MiB when rounded down.
        return std::to_string((bytes + (up ? kMiB - 1 : 0)) / kMiB) + " MiB";
    }

    std::uint64_t m_limit;
    // Held by reference, so the function given to the constructor must outlive this object.
    const SizeKnown& m_sizeKnown;
    bool m_refused = false;
};

}  // namespace

std::int32_t CutLevelCount(std::int32_t count) {
    // Counts above the top land one below it: 257 and 1000 both become 255, while 256 itself stays
    // 256.
    if (count > kMaxLevelCount) return kMaxLevelCount - 1;
    if (count < kMinLevelCount) return kMinLevelCount;
    return count;
}

RenderSpec DisplayedRender(const RenderSpec& renderSpec) {
    // Works on a copy, so the caller's spec keeps the count it was given.
    RenderSpec cut = renderSpec;
    cut.levelCount = CutLevelCount(renderSpec.levelCount);
    return cut;
}

std::uint64_t DisplayRowLimit() {
    const std::uint64_t memory = platform::MachineMemoryBytes();
    // A plain division would turn the missing figure 0 into a limit of 0 bytes. With 16 GiB of
    // memory the limit is 2 GiB.
    return memory == 0 ? std::numeric_limits<std::uint64_t>::max() : memory / 8;
}

DisplayPicture ReadForDisplay(const std::string& path, std::uint64_t rowLimit,
                              const SizeKnown& sizeKnown) {
    DisplayPicture read;
    platform::OpenResult opened = platform::OpenForReading(path);
    if (!opened.file) {
        read.error = {
            image::LoadFailure::kCannotOpen,
            image::UnableToOpenText(path) + "\n(" + platform::DescribeError(opened.error) + ")"};
        return read;
    }
    RowLimit limit(rowLimit, sizeKnown);
    auto picture = std::make_unique<image::CMyDIB>();
    const bool loaded = picture->Read(*opened.file) != 0;
    // Closed before the outcome is looked at, so both branches below leave the file closed.
    opened.file->Close();
    if (loaded) {
        read.picture = std::move(picture);
    } else {
        read.error = picture->GetLastError();
        read.overLimit = limit.Refused();
    }
    return read;
}

void ShowPicture(surface::DrawingSurface& left, surface::DrawingSurface& right,
                 const RenderSpec& renderSpec, const MessageSink& show, const std::string& path,
                 DisplayPicture& read, halftone::PlaneAllocator& planes) {
    const surface::Rect inner = InnerArea(right.GetClientRect());
    if (!read.picture) {
        // Cleared before any message goes out, because show returns only once the user has
        // acknowledged it and an earlier picture would stay in view until then.
        left.FillBackground(inner);
        right.FillBackground(inner);
        // This message already names the path; the other two get it put in front.
        if (read.error.kind == image::LoadFailure::kCannotOpen)
            show(read.error.message);
        else if (read.overLimit)
            show(path + ": " + read.error.message);
        else
            right.DrawNote(inner, path + ": " + read.error.message);
        return;
    }

    image::CMyDIB& picture = *read.picture;
    DrawWhole(left, inner, picture);  // before the method rewrites the rows
    if (ProcessPicture(picture, DisplayedRender(renderSpec), planes) == Applied::kNoMemory) {
        // The sides must be read before the reset below destroys the picture. A spec without a
        // method still gets a readable sentence.
        show(NoMemoryMessage(renderSpec.method ? renderSpec.method->caption : "this method",
                             picture.GetWidth(), picture.GetHeight()));
        // The local reference picture refers to this object, so nothing after this line may use
        // it.
        read.picture.reset();
        return right.FillBackground(inner);
    }
    // The drawing below comes after the work image is gone, so the result has to be in the
    // picture's own rows by now.
    picture.ReleaseWork();
    DrawWhole(right, inner, picture);
}

void ShowReading(surface::DrawingSurface& left, surface::DrawingSurface& right,
                 const std::string& path, std::int32_t width, std::int32_t height) {
    const surface::Rect inner = InnerArea(right.GetClientRect());
    left.FillBackground(inner);
    right.FillBackground(inner);
    right.DrawNote(inner, "Reading " + path + ": " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels\u2026");
}

void ShowDisplay(surface::DrawingSurface& left, surface::DrawingSurface& right,
                 const RenderSpec& renderSpec, const MessageSink& show, const std::string& path,
                 halftone::PlaneAllocator& planes) {
    DisplayPicture read = ReadForDisplay(path, DisplayRowLimit());
    ShowPicture(left, right, renderSpec, show, path, read, planes);
}

}  // namespace pipeline
