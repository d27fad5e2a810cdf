// libjpeg reports errors through its error manager, which here longjmps back to the reader's
// setjmp. Every object with a destructor lives in JpegSession, made before setjmp and destroyed
// after it, or in a function that makes no library call, so a jump never skips a destructor.
#include "image/JpegReader.h"

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first, and jerror.h the configuration it brings.
#include <jpeglib.h>
// (separate block: the order matters)
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <new>
#include <span>

#include "image/ExifOrientation.h"

namespace image {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// Every Huffman-coded block takes at least one bit: an 8 × 8 block per bit is the most a JPEG
// of the usual coding holds per byte of file. Arithmetic coding packs a flat picture far tighter
// (8000 x 8000 in 211 bytes); such a file is refused as the decompression bomb it is.
constexpr std::uint64_t kMaxPixelsPerByte = 8 * 64;

// Each scan costs the library a walk over the blocks of its components, however little it
// codes: repeated empty scans of a few bytes each can hold a reader for minutes. An encoder's
// progression passes over every block about 5 times; the scans may together pass 100 times.
constexpr std::uint64_t kMaxScanPasses = 100;

struct JpegSession {
    explicit JpegSession(platform::File& f) : file(f), start(f.GetPosition()) {}
    ~JpegSession() { jpeg_destroy_decompress(&cinfo); }
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;

    platform::File& file;
    const std::uint64_t start;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    int scansCounted = 0;  // the scans whose blocks are in blocksScanned
    std::uint64_t blocksScanned = 0;
    int orientation = kStoredOrientation;
    std::jmp_buf jump{};
    std::unique_ptr<JOCTET[]> buffer;
    LoadError error;
    DecodedPicture picture;
};

JpegSession& SessionOf(j_common_ptr cinfo) {
    return *static_cast<JpegSession*>(cinfo->client_data);
}

[[noreturn]] void OnError(j_common_ptr cinfo) {
    JpegSession& s = SessionOf(cinfo);
    if (s.error.kind == LoadFailure::kNone) {
        char text[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, text);
        const int code = cinfo->err->msg_code;
        // The library asks for a backing store when its buffers would pass max_memory_to_use.
        if (code == JERR_NO_BACKING_STORE)
            s.error = {LoadFailure::kOutOfMemory,
                       "JPEG: decoding would need more than " +
                           std::to_string(cinfo->mem->max_memory_to_use) + " bytes of buffers"};
        else
            s.error = {
                code == JERR_OUT_OF_MEMORY ? LoadFailure::kOutOfMemory : LoadFailure::kCorrupt,
                std::string("JPEG: ") + text};
    }
    std::longjmp(s.jump, 1);
}

// Warnings that mean the library is making up pixels for damaged data end the read; the rest
// (an unknown JFIF revision, stray bytes between markers) leave the pixels whole.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    switch (cinfo->err->msg_code) {
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_JPEG_EOF:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_BOGUS_PROGRESSION:
            OnError(cinfo);
        default:
            break;
    }
}

// The caller records the reason in a statement of its own first, so that no temporary is alive
// when the jump leaves.
[[noreturn]] void Stop(j_decompress_ptr cinfo) {
    OnError(reinterpret_cast<j_common_ptr>(cinfo));
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
    JpegSession& s = SessionOf(reinterpret_cast<j_common_ptr>(cinfo));
    const platform::ReadResult got = s.file.Read(s.buffer.get(), kBufferBytes);
    if (got.error != 0) {
        s.error = {LoadFailure::kInputOutput, "read error: " + platform::DescribeError(got.error)};
        Stop(cinfo);
    }
    // No made-up end marker: a JPEG cut short is refused, not finished in gray.
    if (got.count == 0) {
        s.error = {LoadFailure::kTruncated, "JPEG: the file ends early"};
        Stop(cinfo);
    }
    s.source.next_input_byte = s.buffer.get();
    s.source.bytes_in_buffer = got.count;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    JpegSession& s = SessionOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (count <= 0) return;
    const auto skip = static_cast<std::size_t>(count);
    if (skip <= s.source.bytes_in_buffer) {
        s.source.next_input_byte += skip;
        s.source.bytes_in_buffer -= skip;
        return;
    }
    const std::uint64_t beyond = skip - s.source.bytes_in_buffer;
    s.source.bytes_in_buffer = 0;
    if (const int error = s.file.Seek(s.file.GetPosition() + beyond); error != 0) {
        s.error = {LoadFailure::kInputOutput, "seek error: " + platform::DescribeError(error)};
        Stop(cinfo);
    }
}

std::uint64_t BlocksOf(const jpeg_component_info& c) {
    return std::uint64_t{c.width_in_blocks} * c.height_in_blocks;
}

// Called as the library takes each scan in (and for every row after): stops at the first scan
// that would take the walks over the blocks past the bound.
void CountScans(j_common_ptr common) {
    JpegSession& s = SessionOf(common);
    const jpeg_decompress_struct& cinfo = s.cinfo;
    if (cinfo.input_scan_number == s.scansCounted) return;
    s.scansCounted = cinfo.input_scan_number;
    for (int i = 0; i < cinfo.comps_in_scan; ++i)
        s.blocksScanned += BlocksOf(*cinfo.cur_comp_info[i]);
    std::uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) blocks += BlocksOf(cinfo.comp_info[c]);
    if (s.blocksScanned <= kMaxScanPasses * blocks) return;
    s.error = {LoadFailure::kUnsupported,
               "JPEG: too many scans (the first " + std::to_string(s.scansCounted) +
                   " pass over the picture more than " + std::to_string(kMaxScanPasses) +
                   " times; encoders pass about 5 times)"};
    Stop(&s.cinfo);
}

// What ReadJpeg and JpegRows refuse once the header is read. No library call: nothing can jump
// past the locals here.
bool Admit(JpegSession& s) {
    if (s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK) {
        s.error = {LoadFailure::kUnsupported,
                   "JPEG: CMYK picture (Quenby reads gray and colour JPEG, not print separations)"};
        return false;
    }
    const JDIMENSION width = s.cinfo.image_width;
    const JDIMENSION height = s.cinfo.image_height;
    if (auto tooLarge = CheckPictureSize("JPEG: SOF", width, height)) {
        s.error = *tooLarge;
        return false;
    }
    const FileBytes fileBytes = FileBytesFrom(s.file, s.start);
    if (fileBytes.error) {
        s.error = *fileBytes.error;
        return false;
    }
    if (auto bomb =
            CheckFileCanHold("JPEG: SOF", width, height, fileBytes.bytes, kMaxPixelsPerByte)) {
        s.error = *bomb;
        return false;
    }
    return true;
}

// The header, the refusals and the decoder's start, as every reader of a JPEG has them. Only
// under setjmp; false with s.error set when the picture is refused.
bool Start(JpegSession& s) {
    jpeg_create_decompress(&s.cinfo);
    s.cinfo.src = &s.source;
    // APP1 segments are kept for their EXIF orientation (at most 64 KiB each, the library's own).
    jpeg_save_markers(&s.cinfo, JPEG_APP0 + 1, 0xFFFF);
    // Neither call returns early with a source that never suspends; were one to, it is refused.
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) {
        s.error = {LoadFailure::kCorrupt, "JPEG: no picture after the header"};
        return false;
    }
    if (!Admit(s)) return false;
    for (jpeg_saved_marker_ptr m = s.cinfo.marker_list; m != nullptr; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            const int found = JpegApp1Orientation({m->data, m->data_length});
            if (found != kStoredOrientation ||
                (m->data_length >= 4 && std::equal(m->data, m->data + 4, "Exif"))) {
                s.orientation = found;
                break;  // the first EXIF segment speaks
            }
        }
    // A picture in one scan is walked once; the others are counted as the library takes them in.
    if (jpeg_has_multiple_scans(&s.cinfo)) {
        s.progress.progress_monitor = CountScans;
        s.cinfo.progress = &s.progress;
    }
    const JDIMENSION width = s.cinfo.image_width;
    const JDIMENSION height = s.cinfo.image_height;
    s.cinfo.out_color_space = JCS_EXT_BGR;
    // The library's own buffers (a progressive picture keeps every coefficient) may take up to
    // twice the picture's rows; beyond that it refuses rather than exhausting memory.
    s.cinfo.mem->max_memory_to_use =
        static_cast<long>(2 * StrideOf(24, width) * height + (std::uint64_t{64} << 20));
    if (!jpeg_start_decompress(&s.cinfo)) {
        s.error = {LoadFailure::kCorrupt, "JPEG: the decoder did not start"};
        return false;
    }
    if (s.cinfo.output_width != width || s.cinfo.output_height != height ||
        s.cinfo.output_components != 3) {
        s.error = {LoadFailure::kUnsupported, "JPEG: the library decodes it to another layout"};
        return false;
    }
    return true;
}

// The next row into row. Only under setjmp.
void ReadScanline(JpegSession& s, JSAMPROW row) {
    if (jpeg_read_scanlines(&s.cinfo, &row, 1) == 1) return;
    s.error = {LoadFailure::kCorrupt, "JPEG: the decoder gave no row"};
    Stop(&s.cinfo);
}

bool Decode(JpegSession& s) {
    if (setjmp(s.jump)) return false;
    if (!Start(s)) return false;
    const JDIMENSION height = s.cinfo.image_height;
    s.picture = DecodedPicture::Allocate(static_cast<std::int32_t>(s.cinfo.image_width),
                                         static_cast<std::int32_t>(height));
    if (s.picture.Failed()) {
        s.error = s.picture.Error();
        return false;
    }
    while (s.cinfo.output_scanline < height)
        ReadScanline(s, s.picture.TopDownRow(s.cinfo.output_scanline));
    return true;
}

// The file's bytes as the library's source, and its errors and messages to the session.
bool Connect(JpegSession& s) {
    s.buffer.reset(new (std::nothrow) JOCTET[kBufferBytes]);
    if (!s.buffer) return false;
    s.cinfo.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = OnError;
    s.errors.emit_message = OnMessage;
    s.cinfo.client_data = &s;
    s.source.init_source = InitSource;
    s.source.fill_input_buffer = FillInput;
    s.source.skip_input_data = SkipInput;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = TermSource;
    return true;
}

}  // namespace

DecodedPicture ReadJpeg(platform::File& file) {
    JpegSession s(file);
    if (!Connect(s)) return DecodedPicture(LoadFailure::kOutOfMemory, "out of memory");
    if (!Decode(s)) return DecodedPicture(std::move(s.error));
    s.picture.m_orientation = s.orientation;
    return std::move(s.picture);
}

class JpegRows::Session : public JpegSession {
public:
    using JpegSession::JpegSession;
    JSAMPROW target = nullptr;  // where the row being read goes
};

JpegRows::JpegRows(platform::File& file) : m_session(new (std::nothrow) Session(file)) {
    if (!m_session || !Connect(*m_session)) {
        Refuse({LoadFailure::kOutOfMemory, "out of memory"});
        return;
    }
    if (!Begin()) {
        Refuse(m_session->error);
        return;
    }
    Admit();
}

JpegRows::~JpegRows() = default;

bool JpegRows::Begin() {
    Session& s = *m_session;
    if (setjmp(s.jump)) return false;
    return Start(s);
}

std::int32_t JpegRows::Width() const {
    return static_cast<std::int32_t>(m_session->cinfo.image_width);
}

std::int32_t JpegRows::Height() const {
    return static_cast<std::int32_t>(m_session->cinfo.image_height);
}

int JpegRows::Orientation() const {
    return m_session->orientation;
}

bool JpegRows::NextRow(std::uint8_t* bgr, LoadError& error) {
    m_session->target = bgr;
    if (ReadTarget()) return true;
    error = m_session->error;
    return false;
}

bool JpegRows::ReadTarget() {
    Session& s = *m_session;
    if (setjmp(s.jump)) return false;
    ReadScanline(s, s.target);
    return true;
}

}  // namespace image
