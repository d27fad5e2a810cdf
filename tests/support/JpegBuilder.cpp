/*
 * Encodes small pictures with libjpeg into memory and then edits the resulting bytes, for files
 * the encoder would not write by itself. BuildJpeg does the encoding, and can carry the block from
 * ExifApp1, which wraps the one from TiffWithOrientation, as its APP1 segment. RepeatScan and
 * PatchJpegSize work on a finished file by stepping from marker to marker, so they need
 * well-formed input that begins with the two-byte start marker. Nothing is shared between calls.
 */
#include "tests/support/JpegBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace testing_support {

std::vector<std::uint8_t> BuildJpeg(const WorkImage& picture, const JpegLayout& layout) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The standard error manager ends the process on a fatal libjpeg error, so no failure is
    // returned to the caller.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    // Gray wins when both gray and cmyk are set, here and in the row loop below; the two must
    // agree on the samples per pixel.
    cinfo.input_components = layout.gray ? 1 : layout.cmyk ? 4 : 3;
    cinfo.in_color_space = layout.gray ? JCS_GRAYSCALE : layout.cmyk ? JCS_CMYK : JCS_RGB;
    // This reads in_color_space and fills in the components with their default sampling, so it has
    // to come after the colour space and before the sampling factors are overridden.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    if (!layout.gray) {
        cinfo.comp_info[0].h_samp_factor = layout.hSampling;
        cinfo.comp_info[0].v_samp_factor = layout.vSampling;
        for (int c = 1; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    // Declared outside the branch because cinfo.scan_info points into it until compression
    // finishes.
    std::vector<jpeg_scan_info> script;
    if (layout.progressive && layout.repeatableScans) {
        // Zero initialisation leaves Ss, Se, Ah and Al at 0, which means the DC coefficient alone
        // at full precision. With three components the script has four scans: scan 0 is this one,
        // and scans 1 to 3 hold the AC coefficients of components 0 to 2.
        jpeg_scan_info dc{};
        dc.comps_in_scan = cinfo.num_components;
        for (int c = 0; c < cinfo.num_components; ++c) dc.component_index[c] = c;
        script.push_back(dc);
        for (int c = 0; c < cinfo.num_components; ++c) {
            jpeg_scan_info ac{};
            // A progressive AC scan may hold only one component, hence one scan for each.
            ac.comps_in_scan = 1;
            ac.component_index[0] = c;
            ac.Ss = 1;
            ac.Se = 63;
            script.push_back(ac);
        }
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    } else if (layout.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline.
    if (!layout.app1.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, layout.app1.data(),
                          static_cast<unsigned>(layout.app1.size()));
    // Sized for four samples per pixel, the widest case; gray and RGB use only the front of it.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < picture.width; ++x) {
            const Bgr p = picture.At(x, y);
            if (layout.gray) {
                row[x] = p.g;
            } else if (layout.cmyk) {
                // Red, green and blue go in unconverted as the first three inks, with the fourth
                // held at 0.
                const std::uint8_t px[4] = {p.r, p.g, p.b, 0};
                std::copy(px, px + 4, row.begin() + 4 * x);
            } else {
                const std::uint8_t px[3] = {p.r, p.g, p.b};
                std::copy(px, px + 3, row.begin() + 3 * x);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer and size are final only after jpeg_finish_compress. jpeg_destroy_compress does
    // not release the buffer, so it is copied and then freed here.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> TiffWithOrientation(int value, bool bigEndian) {
    std::vector<std::uint8_t> tiff;
    const auto put16 = [&](unsigned v) {
        const std::uint8_t hi = static_cast<std::uint8_t>(v >> 8),
                           lo = static_cast<std::uint8_t>(v);
        tiff.push_back(bigEndian ? hi : lo);
        tiff.push_back(bigEndian ? lo : hi);
    };
    // The order of the halves follows the byte order too: 640 becomes 00 00 02 80 big-endian and
    // 80 02 00 00 little-endian.
    const auto put32 = [&](unsigned v) {
        put16(bigEndian ? v >> 16 : v & 0xFFFF);
        put16(bigEndian ? v & 0xFFFF : v >> 16);
    };
    tiff.push_back(bigEndian ? 'M' : 'I');
    tiff.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);  // the first directory, right after the header
    put16(2);
    // ImageWidth (LONG 1), then Orientation (SHORT 1, held left-justified in the value field).
    put16(0x0100), put16(4), put32(1), put32(640);
    // The value is written as 16 bits and then padded, so 6 gives 00 06 00 00 big-endian; a put32
    // would move it to the last two bytes there.
    put16(0x0112), put16(3), put32(1), put16(static_cast<unsigned>(value)), put16(0);
    put32(0);  // no next directory
    return tiff;
}

std::vector<std::uint8_t> ExifApp1(int orientation, bool bigEndian) {
    std::vector<std::uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    const std::vector<std::uint8_t> tiff = TiffWithOrientation(orientation, bigEndian);
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    return app1;
}

std::vector<std::uint8_t> RepeatScan(const std::vector<std::uint8_t>& jpeg, int scan, int times) {
    // Markers up to the scans carry their length; a scan's coded data runs to the next marker
    // that is neither a stuffed 00 nor a restart.
    std::size_t at = 2;
    int seen = 0;
    while (at + 4 <= jpeg.size()) {
        const std::uint8_t marker = jpeg[at + 1];
        // The length counts its own two bytes but not the marker's, so a length of 16 ends the
        // segment 18 bytes after at.
        std::size_t end = at + 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
        if (marker == 0xDA) {
            while (end + 1 < jpeg.size() && !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 &&
                                              (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7)))
                ++end;
            // Only scans are counted, and the copy runs from the scan's marker to the end of its
            // coded data. Tables sent before it are not repeated. With times 1 the file comes back
            // unchanged, and with 0 the scan is dropped.
            if (seen++ == scan) {
                std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + at);
                for (int i = 0; i < times; ++i)
                    out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + end);
                out.insert(out.end(), jpeg.begin() + end, jpeg.end());
                return out;
            }
        }
        at = end;
    }
    std::abort();  // no such scan: the test is wrong
}

std::vector<std::uint8_t> PatchJpegSize(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                        std::uint16_t height) {
    // Walk the markers to the first SOFn: FF Cn, length (2), precision (1), height, width.
    std::size_t at = 2;
    while (at + 9 < jpeg.size()) {
        const std::uint8_t marker = jpeg[at + 1];
        // C4, C8 and CC lie in the same range but are not frame headers, so they are stepped over
        // like other segments.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // Only the claimed size changes, high byte first: a width of 65500 is stored as FF DC.
            // The coded data stays as it was, and a file with no frame header is returned
            // unaltered.
            jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[at + 6] = static_cast<std::uint8_t>(height);
            jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[at + 8] = static_cast<std::uint8_t>(width);
            break;
        }
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    return jpeg;
}

}  // namespace testing_support
