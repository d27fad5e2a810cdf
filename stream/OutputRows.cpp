/*
 * Turns bands of stored rows into the bytes of one output format and writes them through the
 * ReplacingFile. BMP and Netpbm work out a band's offset from its line numbers, while PNG appends
 * after what it has already written and so depends on the bands coming in order. Netpbm also
 * gathers the colours of the bands as they pass, for the refusal asked for at the end.
 */
#include "stream/OutputRows.h"

#include <cerrno>
#include <new>

#include "image/NetpbmWriter.h"
#include "image/StoredRows.h"

namespace stream {

std::uint64_t BmpOutput::FileBytes() const {
    return image::kBmpHeadersSize + m_picture.stride * static_cast<std::uint64_t>(m_picture.height);
}

int BmpOutput::Write(platform::ReplacingFile& file, std::int32_t top, std::int32_t count,
                     const std::uint8_t* stored) {
    const std::uint64_t at =
        image::kBmpHeadersSize +
        m_picture.stride * static_cast<std::uint64_t>(m_picture.height - top - count);
    return file.WriteAt(
        at, {stored, static_cast<std::size_t>(m_picture.stride) * static_cast<std::size_t>(count)});
}

NetpbmOutput::NetpbmOutput(const RowsShape& picture, image::OutputFormat format)
    : m_picture(picture),
      m_format(format),
      m_header(image::NetpbmHeader(picture.width, picture.height, format)),
      m_lineBytes(image::NetpbmLineBytes(picture.width, format)) {}

// Must succeed before the first Write, which encodes into this buffer; no later band may have more
// than bandRows lines.
bool NetpbmOutput::Ok(std::int32_t bandRows) {
    m_lines.reset(new (std::nothrow)
                      std::uint8_t[m_lineBytes * static_cast<std::size_t>(bandRows)]);
    return m_lines != nullptr;
}

std::uint64_t NetpbmOutput::FileBytes() const {
    return m_header.size() + m_lineBytes * static_cast<std::uint64_t>(m_picture.height);
}

int NetpbmOutput::Write(platform::ReplacingFile& file, std::int32_t top, std::int32_t count,
                        const std::uint8_t* stored) {
    const image::StoredRows band{m_picture.width, count, static_cast<std::size_t>(m_picture.stride),
                                 stored};
    const image::PictureColours colours = image::SurveyColours(band, nullptr);
    // The flags can only be cleared, so one coloured band settles the answer for the whole
    // picture.
    m_colours.blackAndWhite = m_colours.blackAndWhite && colours.blackAndWhite;
    m_colours.gray = m_colours.gray && colours.gray;
    for (std::int32_t i = 0; i < count; ++i)
        image::EncodeNetpbmLine(band.Line(i), m_picture.width, m_format,
                                m_lines.get() + m_lineBytes * static_cast<std::size_t>(i));
    return file.WriteAt(m_header.size() + m_lineBytes * static_cast<std::uint64_t>(top),
                        {m_lines.get(), m_lineBytes * static_cast<std::size_t>(count)});
}

std::string NetpbmOutput::Refusal() const {
    return image::NetpbmRefusal(m_picture.width, m_picture.height, m_colours, m_format);
}

int PngOutput::Write(platform::ReplacingFile& file, std::int32_t, std::int32_t count,
                     const std::uint8_t* stored) {
    const image::StoredRows band{m_picture.width, count, static_cast<std::size_t>(m_picture.stride),
                                 stored};
    m_chunks.clear();
    m_outcome = m_encoder.Add(band, m_chunks);
    // The caller reads Outcome to learn the real cause; EINVAL only stops the loop.
    if (m_outcome != image::PngRowsEncoder::Added::kDone) return EINVAL;
    const int error = file.WriteAt(m_written, m_chunks);
    // FileBytes returns this sum, so it is the header's size before the first band and the full
    // size after the last.
    m_written += m_chunks.size();
    return error;
}

}  // namespace stream
