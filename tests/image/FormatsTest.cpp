// The format table against the files themselves: every row's signature, header probe and readers
// take a file of its format, and what lists formats outside the code agrees with the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "image/DecodedPicture.h"
#include "image/Formats.h"
#include "image/RowReader.h"
#include "platform/MemoryFile.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/JpegBuilder.h"
#include "tests/support/PngBuilder.h"

namespace {

using image::PictureFormat;
using testing_support::WorkImage;

// Each row of the read table gets a small file of its own format from SampleOf, and that one file
// then goes through every way in: the signature, the header probe behind FactsOf, CMyDIB, and the
// decode and row readers where the row has them. The other two tests need no sample; they compare
// the read and write tables with each other and with the desktop entry. The size below is also
// spelled out in the Netpbm header text, so the two must change together.
constexpr int kWidth = 5, kHeight = 3;

std::vector<std::uint8_t> SampleOf(PictureFormat format) {
    const WorkImage picture = testing_support::Awkward(kWidth, kHeight);
    switch (format) {
        case PictureFormat::kBmp:
            return testing_support::BuildBmp(picture);
        case PictureFormat::kPng: {
            testing_support::PngLayout png;
            png.width = kWidth;
            png.height = kHeight;
            png.colourType = 2;  // RGB
            png.samples.assign(picture.bytes.begin(), picture.bytes.end());
            return testing_support::BuildPng(png);
        }
        case PictureFormat::kJpeg:
            return testing_support::BuildJpeg(picture, {});
        case PictureFormat::kNetpbm: {
            const std::string header = "P6\n5 3\n255\n";
            std::vector<std::uint8_t> bytes(header.begin(), header.end());
            bytes.insert(bytes.end(), picture.bytes.begin(), picture.bytes.end());
            return bytes;
        }
        case PictureFormat::kUnknown:
            break;
    }
    // A format without a sample comes out empty, which the first test stops on before it probes
    // anything.
    return {};
}

// Runs a row's header probe on bytes in memory. The callback reads at a position and returns how
// many bytes it copied: of a 56-byte file, 64 bytes asked for at 40 give 16, and at 56 give 0.
image::HeaderFacts FactsOf(const image::ReadFormat& format, const std::vector<std::uint8_t>& file) {
    return format.headerFacts([&file](std::uint64_t at, std::uint8_t* buffer, std::size_t count) {
        // Must come before the subtraction below, which is unsigned and would wrap to a huge count
        // for a position past the end.
        if (at >= file.size()) return std::size_t{0};
        const std::size_t n = std::min<std::uint64_t>(count, file.size() - at);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), n, buffer);
        return n;
    });
}

TEST(FormatsTest, EveryReadRowTakesAFileOfItsFormatAndNoOtherRowDoes) {
    for (const image::ReadFormat& format : image::ReadFormats()) {
        SCOPED_TRACE(std::string(format.name));
        const std::vector<std::uint8_t> file = SampleOf(format.format);
        ASSERT_FALSE(file.empty());
        // The span is taken without a length check, so every sample must be at least
        // kSignatureBytes long.
        const std::span<const std::uint8_t> start(file.data(), image::kSignatureBytes);
        int takers = 0;
        for (const image::ReadFormat& other : image::ReadFormats())
            takers += other.signature(start);
        EXPECT_EQ(takers, 1);
        // One taker could still be the wrong row; comparing addresses pins it to this one. It also
        // requires the table to hand out the same row objects on each call.
        EXPECT_EQ(image::ReadFormatOf(start), &format);

        const image::HeaderFacts facts = FactsOf(format, file);
        EXPECT_TRUE(facts.known && facts.streams);
        EXPECT_EQ(facts.width, kWidth);
        EXPECT_EQ(facts.height, kHeight);

        image::CMyDIB picture;
        platform::MemoryFile whole(file);
        ASSERT_EQ(picture.Read(whole), 1) << picture.GetLastError().message;
        EXPECT_EQ(picture.GetWidth(), kWidth);
        // A null decode or openRows means the row lacks that reader and the step is skipped. The
        // signature and headerFacts are called unchecked, so every row must have them.
        if (format.decode != nullptr) {
            platform::MemoryFile again(file);
            EXPECT_EQ(format.decode(again).Width(), kWidth);
        }
        if (format.openRows != nullptr) {
            platform::MemoryFile rows(file);
            const std::unique_ptr<image::RowReader> reader = format.openRows(rows);
            EXPECT_TRUE(reader->Ok()) << reader->Error().message;
            EXPECT_EQ(reader->Height(), kHeight);
        }
    }
}

TEST(FormatsTest, WhatIsWrittenIsNamedOnceAndReadBackUnderItsOwnName) {
    // The extensions have to be gathered over all read rows before the write rows are looked up in
    // them. A failed insert shows an extension claimed twice, whether by two rows or within one.
    std::set<std::string_view> names, extensions;
    for (const image::ReadFormat& format : image::ReadFormats())
        for (const std::string_view extension : format.extensions)
            EXPECT_TRUE(extensions.insert(extension).second) << extension;
    for (const image::WriteFormat& format : image::WriteFormats()) {
        SCOPED_TRACE(std::string(format.name));
        EXPECT_TRUE(names.insert(format.name).second);
        EXPECT_EQ(&image::WriteFormatOf(format.format), &format);
        EXPECT_EQ(image::FormatByName(format.name), format.format);
        // The dialog's Open filter and the desktop entry cover every format written.
        EXPECT_TRUE(extensions.contains(format.name));
        // Any read row may supply the MIME type; it need not be the row of the same format.
        bool typed = false;
        for (const image::ReadFormat& read : image::ReadFormats())
            typed |= std::find(read.mimeTypes.begin(), read.mimeTypes.end(), format.mimeType) !=
                     read.mimeTypes.end();
        EXPECT_TRUE(typed) << format.mimeType;
    }
}

// The desktop entry is a file of its own for the desktop to read; its MIME types must be the
// formats the reader takes, no more and no fewer.
TEST(FormatsTest, DesktopEntryOpensExactlyTheFormatsRead) {
    std::ifstream entry(QUENBY_DESKTOP_ENTRY);
    ASSERT_TRUE(entry) << QUENBY_DESKTOP_ENTRY;
    // Multisets, because a type listed twice in the entry or claimed by two rows must show as a
    // difference, which a set would swallow. Order does not matter.
    std::multiset<std::string> listed;
    for (std::string line; std::getline(entry, line);) {
        if (!line.starts_with("MimeType=")) continue;
        // 9 is the length of "MimeType=".
        std::istringstream types(line.substr(9));
        // "a;b;" gives just a and b, as getline yields nothing after the last separator; the check
        // for empty drops the piece inside ";;".
        for (std::string type; std::getline(types, type, ';');)
            if (!type.empty()) listed.insert(type);
    }
    std::multiset<std::string> read;
    for (const image::ReadFormat& format : image::ReadFormats())
        for (const std::string_view type : format.mimeTypes) read.insert(std::string(type));
    EXPECT_EQ(listed, read);
}

}  // namespace
