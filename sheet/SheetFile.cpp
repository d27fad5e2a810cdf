// The sheet is a top-down work image; the encoder walks rows stored bottom line first, as a BMP
// keeps them, so the rows are turned over once.
#include "sheet/SheetFile.h"

#include <cstring>
#include <new>
#include <vector>

#include "image/ColourSurvey.h"
#include "image/PngWriter.h"
#include "image/StoredRows.h"
#include "platform/File.h"
#include "platform/ReplaceFile.h"

namespace sheet {

// Checks a composed sheet, copies its rows into bottom-up order and encodes the copy with colours
// surveyed from those same rows; the writing function builds on this and turns a refusal or a file
// error into a message.
image::EncodedFile EncodeSheetPng(const Sheet& sheet, parallel::ThreadPool* pool) {
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(sheet.width);
    // The signs are tested first, as a negative width makes rowBytes wrap to a huge value; the
    // exact size keeps the copies below within both buffers.
    if (sheet.width <= 0 || sheet.height <= 0 ||
        sheet.work.size() != rowBytes * static_cast<std::size_t>(sheet.height))
        return image::Refuse("the sheet holds no picture");
    std::vector<std::uint8_t> bottomUp;
    try {
        bottomUp.resize(sheet.work.size());
    } catch (const std::bad_alloc&) {
        return image::Refuse("no memory to encode the sheet");
    }
    // With height 3, row 0 lands at 2 × rowBytes and row 2 at 0.
    for (std::int32_t y = 0; y < sheet.height; ++y)
        std::memcpy(bottomUp.data() + rowBytes * static_cast<std::size_t>(sheet.height - 1 - y),
                    sheet.work.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    // Rows are packed without fill bytes (width 5 gives 15), and bottomUp must outlive this view.
    const image::StoredRows rows{sheet.width, sheet.height, rowBytes, bottomUp.data()};
    return image::EncodePng(rows, image::SurveyColours(rows, pool), pool);
}

std::string WriteSheetPng(const Sheet& sheet, const std::string& path, parallel::ThreadPool* pool) {
    const image::EncodedFile file = EncodeSheetPng(sheet, pool);
    // A refusal returns before path is touched.
    if (!file.refusal.empty()) return path + ": " + file.refusal;
    if (const int error = platform::WriteFileReplacing(path, {file.bytes}))
        return path + ": " + platform::DescribeError(error);
    return {};
}

}  // namespace sheet
