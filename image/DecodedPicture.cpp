// The size rules every reader shares, and the rows it fills.
#include "image/DecodedPicture.h"

#include <limits>

namespace image {
namespace {

std::string Claim(std::string_view claimant, std::uint64_t width, std::uint64_t height) {
    return std::string(claimant) + " claims " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels";
}

// Head of this thread's list of live admissions, linked through m_outer; null when none is
// installed.
thread_local SizeAdmission* tInnermost = nullptr;

}  // namespace

SizeAdmission::SizeAdmission() : m_outer(tInnermost) {
    tInnermost = this;
}

// Unlinks by restoring the head saved at construction, so admissions must be destroyed on the
// thread that built them and in reverse order; otherwise the list would keep a pointer to a dead
// object.
SizeAdmission::~SizeAdmission() {
    tInnermost = m_outer;
}

std::optional<LoadError> SizeAdmission::Ask(std::string_view claimant, std::int32_t width,
                                            std::int32_t height) {
    for (SizeAdmission* admission = tInnermost; admission; admission = admission->m_outer)
        if (std::optional<std::string> refusal = admission->Refusal(width, height))
            return LoadError{LoadFailure::kTooLarge,
                             Claim(claimant, static_cast<std::uint64_t>(width),
                                   static_cast<std::uint64_t>(height)) +
                                 ", " + *refusal};
    return std::nullopt;
}

std::optional<LoadError> CheckPictureSize(std::string_view claimant, std::uint64_t width,
                                          std::uint64_t height) {
    constexpr std::uint64_t kSideLimit = std::numeric_limits<std::int32_t>::max();
    // The sides are tested first so that the product stays below 2^64 and the casts to 32 bits
    // below lose nothing. 100000 x 100000 gives rows of 300000 bytes and 30000000000 in all, over
    // the limit of 4294967295.
    if (width > kSideLimit || height > kSideLimit ||
        StrideOf(24, static_cast<std::int64_t>(width)) * height >
            std::numeric_limits<std::uint32_t>::max())
        return LoadError{LoadFailure::kTooLarge,
                         Claim(claimant, width, height) + ", more than 4 GiB"};
    return SizeAdmission::Ask(claimant, static_cast<std::int32_t>(width),
                              static_cast<std::int32_t>(height));
}

// Needs sides that passed CheckPictureSize and a pixelsPerByte above zero. Dividing the pixel
// count avoids multiplying fileBytes, which has no bound here; the quotient rounds down, so a
// claim less than pixelsPerByte over the limit still passes. 30000 x 30000 at 8256 pixels a byte
// needs 109011 bytes, so a 71-byte file is refused.
std::optional<LoadError> CheckFileCanHold(std::string_view claimant, std::uint64_t width,
                                          std::uint64_t height, std::uint64_t fileBytes,
                                          std::uint64_t pixelsPerByte) {
    // Both sides are at most 2^31 (checked first), so the product cannot wrap.
    if (width * height / pixelsPerByte <= fileBytes) return std::nullopt;
    return LoadError{LoadFailure::kTruncated,
                     Claim(claimant, width, height) + ", more than a " + std::to_string(fileBytes) +
                         "-byte file may hold (at most " + std::to_string(pixelsPerByte) +
                         " pixels a byte)"};
}

FileBytes FileBytesFrom(const platform::File& file, std::uint64_t start) {
    const platform::LengthResult length = file.GetLength();
    if (length.error != 0)
        return {0, LoadError{LoadFailure::kInputOutput, "cannot tell the file's length: " +
                                                            platform::DescribeError(length.error)}};
    // Compared before subtracting, because an unsigned difference would wrap to a huge count when
    // start lies past the end.
    return {length.length > start ? length.length - start : 0, std::nullopt};
}

DecodedPicture DecodedPicture::Allocate(std::int32_t width, std::int32_t height) {
    DecodedPicture picture;
    picture.m_width = width;
    picture.m_height = height;
    picture.m_stride = static_cast<std::size_t>(StrideOf(24, width));
    // BlockSize multiplies m_stride by m_height, so both must be set by now: 3 x 2 pixels take
    // rows of 12 bytes, 24 in all.
    picture.m_rows = platform::AllocateLargeBlock(picture.BlockSize());
    // A fresh object carries the error, so a failed picture reports zero sides and stride.
    if (!picture.m_rows)
        return DecodedPicture(LoadFailure::kOutOfMemory, "out of memory for " +
                                                             std::to_string(width) + " x " +
                                                             std::to_string(height) + " pixels");
    return picture;
}

}  // namespace image
