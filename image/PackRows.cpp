// The rows go into the form of the colours they can hold; at the end, the colours they do hold
// choose the final form, which is the same one unless some possible colour never came.
#include "image/PackRows.h"

#include <algorithm>
#include <array>

namespace image {
namespace {

PictureColours Unknown() {
    PictureColours colours;
    colours.blackAndWhite = false;
    colours.gray = false;
    return colours;
}

ChannelValues EveryValue() {
    ChannelValues values;
    for (auto& channel : values) channel.fill(1);
    return values;
}

// Which indices of a line occur. At 1, 2, 4 and 8 bits the line's whole bytes are tallied as bytes
// first, since an index never straddles them; the last byte's padding is no index.
void MarkIndices(const surface::PackedPicture& packed, const std::uint8_t* line,
                 std::vector<bool>& used, std::array<bool, 256>& bytes) {
    const int depth = packed.depth;
    std::int64_t x = 0;
    if (8 % depth == 0) {
        const std::int64_t whole = std::int64_t{packed.width} * depth / 8;
        for (std::int64_t i = 0; i < whole; ++i) bytes[line[i]] = true;
        x = whole * 8 / depth;
    }
    for (; x < packed.width; ++x) used[packed.IndexAt(line, x)] = true;
}

// The colours of an indexed picture's indices that occur, ascending.
std::vector<std::uint32_t> ColoursUsed(const surface::PackedPicture& packed) {
    std::vector<bool> used(std::size_t{1} << packed.depth, false);
    std::array<bool, 256> bytes{};
    const std::size_t stride = packed.Stride();
    for (std::int32_t y = 0; y < packed.height; ++y)
        MarkIndices(packed, packed.bytes.data() + std::size_t(y) * stride, used, bytes);
    if (8 % packed.depth == 0)
        for (unsigned byte = 0; byte < 256; ++byte)
            if (bytes[byte])
                for (int shift = 8 - packed.depth; shift >= 0; shift -= packed.depth)
                    used[(byte >> shift) & ((1u << packed.depth) - 1)] = true;
    std::vector<std::uint32_t> colours;
    const auto& values = packed.channelValues;
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) continue;
        if (!packed.palette.empty()) {
            colours.push_back(ColourAt(packed.palette.data() + 3 * i));
            continue;
        }
        // The combination of ranks, as PackedPicture unpacks it.
        const std::size_t blue = i % values[0].size(), rest = i / values[0].size();
        const std::uint8_t bgr[3] = {values[0][blue], values[1][rest % values[1].size()],
                                     values[2][rest / values[1].size()]};
        colours.push_back(ColourAt(bgr));
    }
    std::sort(colours.begin(), colours.end());
    return colours;
}

}  // namespace

RowPacker::RowPacker(std::int32_t width, std::int32_t height,
                     const std::optional<PictureColours>& possible, const ChannelValues& values)
    : m_width(width), m_height(height) {
    m_packed.width = width;
    m_packed.height = height;
    // A palette method's colours come in its palette's order, a colour perhaps twice.
    PictureColours colours = possible ? *possible : Unknown();
    std::sort(colours.palette.begin(), colours.palette.end());
    colours.palette.erase(std::unique(colours.palette.begin(), colours.palette.end()),
                          colours.palette.end());
    m_form.emplace(colours, possible ? values : EveryValue());
    m_packed.depth = m_form->Depth();
    m_packed.palette = m_form->Palette();
    m_packed.channelValues = m_form->Channels();
    m_packed.bytes.resize(m_packed.Stride() * std::size_t(height));
}

void RowPacker::Hold() {
    surface::PackedPicture held;
    held.width = m_width;
    held.height = m_height;
    const std::size_t rowBytes = 3 * std::size_t(m_width);
    held.bytes.resize(rowBytes * std::size_t(m_height));
    for (std::int32_t y = 0; y < m_rows; ++y) {
        std::uint8_t* line = held.bytes.data() + std::size_t(y) * rowBytes;
        const std::uint8_t* from = m_packed.Line(y, 0, m_width, line);
        if (from != line) std::copy_n(from, rowBytes, line);
    }
    m_packed = std::move(held);
    m_form.reset();
}

void RowPacker::Add(const std::uint8_t* work, std::int32_t count) {
    const std::size_t rowBytes = 3 * std::size_t(m_width);
    count = std::min(count, m_height - m_rows);
    for (std::int32_t row = 0; row < count; ++row, ++m_rows) {
        const std::uint8_t* line = work + std::size_t(row) * rowBytes;
        if (m_form && !m_form->Holds(line, m_width)) Hold();
        std::uint8_t* out = m_packed.bytes.data() + std::size_t(m_rows) * m_packed.Stride();
        if (m_form)
            m_form->Pack(line, m_width, out);
        else
            std::copy_n(line, rowBytes, out);
    }
}

surface::PackedPicture RowPacker::Finish() {
    PictureColours survey;
    ChannelValues seen{};
    const std::size_t rowBytes = 3 * std::size_t(m_width);
    if (m_packed.depth == 24) {
        // Any colours at all: the survey decides, as for a picture held whole.
        survey = SurveyColours({m_width, m_height, rowBytes, m_packed.bytes.data()}, nullptr);
        m_colours = std::uint32_t(survey.palette.size());
        if (survey.blackAndWhite) m_colours = 0;
        if (survey.blackAndWhite || survey.palette.empty()) {
            std::vector<bool> colours(std::size_t{1} << 24, false);
            for (std::size_t i = 0; i < m_packed.bytes.size(); i += 3) {
                const std::uint32_t colour = ColourAt(m_packed.bytes.data() + i);
                m_colours += !colours[colour];
                colours[colour] = true;
                for (int c = 0; c < 3; ++c) seen[c][m_packed.bytes[i + c]] = 1;
            }
        }
    } else {
        // The colours that came, as a survey lists them, and their channels' values.
        const std::vector<std::uint32_t> colours = ColoursUsed(m_packed);
        m_colours = std::uint32_t(colours.size());
        survey.blackAndWhite = std::all_of(colours.begin(), colours.end(), [](std::uint32_t c) {
            return c == kBlack || c == kWhite;
        });
        if (colours.size() <= std::size_t(ColourTable::kMaxColours)) survey.palette = colours;
        for (const std::uint32_t colour : colours)
            for (int c = 0; c < 3; ++c) seen[c][(colour >> 8 * c) & 0xFF] = 1;
    }
    const PackedForm form(survey, seen);
    if (form.Depth() == m_packed.depth && form.Palette() == m_packed.palette &&
        form.Channels() == m_packed.channelValues)
        return std::move(m_packed);
    surface::PackedPicture packed;
    packed.width = m_width;
    packed.height = m_height;
    packed.depth = form.Depth();
    packed.palette = form.Palette();
    packed.channelValues = form.Channels();
    packed.bytes.resize(packed.Stride() * std::size_t(m_height));
    std::vector<std::uint8_t> scratch(rowBytes);
    for (std::int32_t y = 0; y < m_height; ++y)
        form.Pack(m_packed.Line(y, 0, m_width, scratch.data()), m_width,
                  packed.bytes.data() + std::size_t(y) * packed.Stride());
    m_packed = {};
    return packed;
}

}  // namespace image
