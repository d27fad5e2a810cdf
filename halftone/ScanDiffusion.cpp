// One pixel at a time: its value from its bytes and the entry its row holds for it, its output and
// errors by the quantiser, and each error's shares added to the entries of the targets that lie
// inside the picture, mirrored on the rows that run right to left. A share rule and a quantiser
// are types, so each pairing is one loop; the filter is data, or for a known one, constants.
#include "halftone/ScanDiffusion.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "halftone/ConservingQuantizer.h"
#include "halftone/ConservingShares.h"
#include "halftone/LinearLight.h"
#include "halftone/LinearNearestColour.h"
#include "halftone/NearestColour.h"
#include "halftone/Quantizers.h"
#include "halftone/RollingRows.h"

namespace halftone {
namespace {

constexpr int kMaxTaps = 16;

std::int64_t FloorDivide64(std::int64_t a, std::int64_t d) {
    const std::int64_t q = a / d;
    return q * d > a ? q - 1 : q;
}

// ---- Share rules: what a pixel reads of its entry, and the shares of an error -----------------

// Floyd–Steinberg's accumulation: shares in 256ths, unrounded; an entry read once, as entry >> 8.
struct ScaledRule {
    std::int64_t weight[kMaxTaps] = {};  // in 256ths

    explicit ScaledRule(const FilterTaps& filter) {
        for (std::size_t t = 0; t < filter.taps.size(); ++t)
            weight[t] = filter.taps[t].weight * (256 / filter.denominator);
    }
    static std::int64_t Read(std::int64_t entry) { return entry >> 8; }
    void Share(std::int64_t error, std::uint32_t, std::int64_t* share, int taps) const {
        for (int t = 0; t < taps; ++t) share[t] = error * weight[t];
    }
};

// e = q × D + r with 0 ≤ r < D: then floor(e × k / D) = k × q + floor(k × r / D), the second term
// a table by r, so a pixel's shares cost one division, a shift where D is a power of two.
class Quotients {
public:
    explicit Quotients(const FilterTaps& filter)
        : m_d(filter.denominator),
          m_taps(static_cast<int>(filter.taps.size())),
          m_parts(static_cast<std::size_t>(filter.denominator) * kMaxTaps) {
        if (IsPowerOfTwo(m_d)) m_shift = Log2(m_d);
        for (int t = 0; t < m_taps; ++t)
            m_weight[t] = filter.taps[static_cast<std::size_t>(t)].weight;
        for (std::int32_t r = 0; r < m_d; ++r)
            for (int t = 0; t < m_taps; ++t)
                m_parts[static_cast<std::size_t>(r) * kMaxTaps + static_cast<std::size_t>(t)] =
                    m_weight[t] * r / m_d;
    }

    std::int64_t Quotient(std::int64_t e) const {
        return m_shift >= 0 ? e >> m_shift : FloorDivide64(e, m_d);
    }
    // floor(k × r / D) of each tap, for remainder r.
    const std::int32_t* Parts(std::int64_t r) const {
        return m_parts.data() + static_cast<std::size_t>(r) * kMaxTaps;
    }
    std::int32_t Denominator() const { return m_d; }
    std::int64_t Weight(int t) const { return m_weight[t]; }

private:
    std::int32_t m_d;
    int m_taps;
    int m_shift = -1;
    std::int64_t m_weight[kMaxTaps] = {};
    std::vector<std::int32_t> m_parts;
};

// Each share rounded down on its own, in 64 bits: in linear light the errors of a ladder whose top
// rung lies below white grow without bound.
struct FlooredRule {
    Quotients quotients;

    explicit FlooredRule(const FilterTaps& filter) : quotients(filter) {}
    static std::int64_t Read(std::int64_t entry) { return entry; }
    void Share(std::int64_t error, std::uint32_t, std::int64_t* share, int taps) const {
        const std::int64_t q = quotients.Quotient(error);
        const std::int32_t* parts = quotients.Parts(error - q * quotients.Denominator());
        for (int t = 0; t < taps; ++t) share[t] = quotients.Weight(t) * q + parts[t];
    }
};

// The error-conserving rule (ConservingShares.h) on round(error × strength / 100): each share its
// floor plus one unit for the targets it picks. Which those are is a table for a pixel whose
// targets all exist, folded into the floors' table by the error's sign and remainder; for any
// other pixel they are worked out.
class ConservingRule {
public:
    ConservingRule(const FilterTaps& filter, std::int32_t strength)
        : m_filter(filter), m_quotients(filter), m_strength(strength), m_d(filter.denominator) {
        m_all = (1u << filter.taps.size()) - 1;
        m_interior.resize(2 * static_cast<std::size_t>(m_d) * kMaxTaps);
        for (int positive = 0; positive < 2; ++positive)
            for (std::int32_t r = 0; r < m_d; ++r) {
                // Representatives of either sign with remainder r, as ConservingShares::Table.
                const std::int32_t e = positive ? (r == 0 ? m_d : r) : r - m_d;
                const std::uint32_t extra = ConservingExtraUnits(filter, e, m_all);
                for (std::size_t t = 0; t < filter.taps.size(); ++t)
                    m_interior[(static_cast<std::size_t>(positive * m_d + r)) * kMaxTaps + t] =
                        m_quotients.Parts(r)[t] + static_cast<std::int32_t>(extra >> t & 1);
            }
    }
    static std::int64_t Read(std::int64_t entry) { return entry; }
    void Share(std::int64_t error, std::uint32_t present, std::int64_t* share, int taps) const {
        // Clamped values keep |error| within 65535, so the products stay in 32 bits.
        const std::int32_t e = StrengthError(static_cast<std::int32_t>(error), m_strength);
        const std::int64_t q = m_quotients.Quotient(e);
        const std::int64_t r = e - q * m_d;
        if (present == m_all) {
            const std::int32_t* parts =
                m_interior.data() + static_cast<std::size_t>((e > 0 ? m_d : 0) + r) * kMaxTaps;
            for (int t = 0; t < taps; ++t) share[t] = m_quotients.Weight(t) * q + parts[t];
            return;
        }
        const std::uint32_t extra = ConservingExtraUnits(m_filter, e, present);
        const std::int32_t* parts = m_quotients.Parts(r);
        for (int t = 0; t < taps; ++t)
            share[t] = m_quotients.Weight(t) * q + parts[t] + (extra >> t & 1);
    }

private:
    FilterTaps m_filter;
    Quotients m_quotients;
    std::int32_t m_strength, m_d;
    std::uint32_t m_all;
    std::vector<std::int32_t> m_interior;  // by sign (negative first), remainder, then tap
};

// ---- Quantisers: a pixel's values (its bases plus what it carries) to bytes and errors --------

std::int64_t Light(std::int32_t byte) {
    return kSrgbToLinear16[byte];
}

std::int32_t Mean(const std::uint8_t* px) {
    return (px[0] + px[1] + px[2]) / 3;
}

// All ones where a value is white (from the middle), else 0: without a branch, since which it is
// is as good as random. The values lie far within 64 bits.
template <bool kLinear>
[[gnu::always_inline]] inline std::int64_t WhiteMask(std::int64_t v) {
    return ((kLinear ? kLinearMiddle : 128) - 1 - v) >> 63;
}

// The existing methods' black and white: unclamped, white from the middle.
template <bool kLight>
struct OwnBlackOrWhite {
    static constexpr int kPlanes = 1;
    static constexpr bool kLinear = kLight;
    static constexpr bool kOfValue = !kLinear;
    bool luma;

    [[gnu::always_inline]] void Treat(std::uint8_t* __restrict px, const std::int64_t* carried,
                                      std::int64_t* error) const {
        std::int64_t base;
        if constexpr (kLinear)
            base = luma ? LinearLuma(px[0], px[1], px[2]) : Light(Mean(px));
        else
            base = Mean(px);
        const std::int64_t v = base + carried[0];
        const std::int64_t white = WhiteMask<kLinear>(v);
        px[0] = px[1] = px[2] = static_cast<std::uint8_t>(white & 255);
        error[0] = v - (white & (kLinear ? kLinearWhite : 255));
    }
};

// Each byte on its own to 0 or 255 by the same rule.
template <bool kLight>
struct OwnThreshold {
    static constexpr int kPlanes = 3;
    static constexpr bool kLinear = kLight;
    static constexpr bool kOfValue = !kLinear;

    [[gnu::always_inline]] void Treat(std::uint8_t* __restrict px, const std::int64_t* carried,
                                      std::int64_t* error) const {
        for (int c = 0; c < 3; ++c) {
            const std::int64_t v = (kLinear ? Light(px[c]) : px[c]) + carried[c];
            const std::int64_t white = WhiteMask<kLinear>(v);
            px[c] = static_cast<std::uint8_t>(white & 255);
            error[c] = v - (white & (kLinear ? kLinearWhite : 255));
        }
    }
};

// Each byte through a table by the top bits of its value cut to 0..255; the error keeps the excess.
struct OwnTable {
    static constexpr int kPlanes = 3;
    static constexpr bool kLinear = false;
    static constexpr bool kOfValue = true;
    std::span<const std::uint8_t> table;
    int shift;

    [[gnu::always_inline]] void Treat(std::uint8_t* __restrict px, const std::int64_t* carried,
                                      std::int64_t* error) const {
        for (int c = 0; c < 3; ++c) {
            const std::int64_t v = px[c] + carried[c];
            const std::int64_t cut = std::clamp<std::int64_t>(v, 0, 255);
            const std::uint8_t out = table[static_cast<std::size_t>(cut >> shift)];
            px[c] = out;
            error[c] = v - out;
        }
    }
};

// The floor ladder: the highest rung whose decision value the value reaches, rung 0 if none. On
// the 8-bit scale the decisions are k × S, so it is the level rule (Quantizers.h) with its hold
// on the errors, by table: the rule's output is that of the value held within 0..N × S. In light
// the decisions are the rungs' light, but 65536 for an uncut top rung N × S = 256, which lies
// one above white.
template <bool kLight>
class OwnLadder {
public:
    static constexpr int kPlanes = 3;
    static constexpr bool kLinear = kLight;
    static constexpr bool kOfValue = !kLinear;

    explicit OwnLadder(LevelLadder ladder) : m_top(ladder.levelCount * ladder.step) {
        for (std::int32_t k = 0; k <= ladder.levelCount; ++k) {
            const std::int32_t at = k * ladder.step;
            m_bytes[k] = static_cast<std::uint8_t>(std::min(at, 255));
            m_values[k] = Light(m_bytes[k]);
            m_decisions[k] = at <= 255 ? Light(at) : kLinearWhite + 1;
        }
        m_rungs = ladder.levelCount + 1;
        const LevelRule rule{ladder};
        for (std::int32_t v = 0; v <= m_top; ++v) m_outputs[v] = static_cast<std::uint8_t>(rule(v));
    }

    [[gnu::always_inline]] void Treat(std::uint8_t* __restrict px, const std::int64_t* carried,
                                      std::int64_t* error) const {
        for (int c = 0; c < 3; ++c) {
            if constexpr (!kLinear) {
                // The held errors keep every value within 32 bits, as in the tuned rows.
                const auto v = static_cast<std::int32_t>(px[c] + carried[c]);
                const std::int32_t out = m_outputs[std::clamp(v, 0, m_top)];
                px[c] = static_cast<std::uint8_t>(out);
                error[c] = LimitError(v - out);
                continue;
            }
            const std::int64_t v = Light(px[c]) + carried[c];
            // The last decision at or below the value, by halves without a branch on the value.
            const std::int64_t* at = m_decisions;
            for (std::int32_t n = m_rungs; n > 1;) {
                const std::int32_t half = n / 2;
                at = at[half] <= v ? at + half : at;
                n -= half;
            }
            const std::ptrdiff_t k = at - m_decisions;  // 0 also when none is
            px[c] = m_bytes[k];
            error[c] = v - m_values[k];
        }
    }

private:
    std::int32_t m_top;  // N × S, at most 256
    std::int32_t m_rungs = 0;
    std::uint8_t m_outputs[257] = {};
    std::uint8_t m_bytes[257] = {};
    std::int64_t m_values[257] = {};
    std::int64_t m_decisions[257] = {};
};

// The error-conserving methods' rules (ConservingQuantizer.h): the value clamped to the output
// range, its nearest output, the error from the clamped value. On the 8-bit scale the outputs of
// every value are a table, filled by the rule.
template <typename Rule, int kChannels>
class Clamped {
public:
    static constexpr int kPlanes = kChannels;
    static constexpr bool kLinear =
        std::is_same_v<Rule, LinearBlackOrWhite> || std::is_same_v<Rule, LinearNearestRung>;

    // On the 8-bit scale a value's output, its error and so its shares are tables by the value.
    static constexpr bool kByValue = !kLinear;

    explicit Clamped(Rule rule) : m_rule(rule), m_top(rule.Top()) {
        if (m_top <= 255)
            for (std::int32_t v = 0; v <= m_top; ++v) m_outputs[v] = rule(v);
    }

    std::int32_t Top() const { return m_top; }
    Output OutputOf(std::int32_t v) const { return m_outputs[v]; }
    [[gnu::always_inline]] std::int32_t BaseOf(const std::uint8_t* px, int c) const {
        if constexpr (kPlanes == 1)
            return m_rule.Base(px);
        else
            return m_rule.Base(px[c]);
    }
    [[gnu::always_inline]] static void Write(std::uint8_t* __restrict px, int c,
                                             std::int32_t byte) {
        if constexpr (kPlanes == 1)
            px[0] = px[1] = px[2] = static_cast<std::uint8_t>(byte);
        else
            px[c] = static_cast<std::uint8_t>(byte);
    }

    [[gnu::always_inline]] void Treat(std::uint8_t* __restrict px, const std::int64_t* carried,
                                      std::int64_t* error) const {
        for (int c = 0; c < kPlanes; ++c) {
            std::int64_t base;
            if constexpr (kPlanes == 1)
                base = m_rule.Base(px);
            else
                base = m_rule.Base(px[c]);
            const auto v =
                static_cast<std::int32_t>(std::clamp<std::int64_t>(base + carried[c], 0, m_top));
            const Output out = m_top <= 255 ? m_outputs[v] : m_rule(v);
            if constexpr (kPlanes == 1)
                px[0] = px[1] = px[2] = static_cast<std::uint8_t>(out.byte);
            else
                px[c] = static_cast<std::uint8_t>(out.byte);
            error[c] = v - out.value;
        }
    }

private:
    Rule m_rule;
    std::int32_t m_top;
    Output m_outputs[256] = {};
};

// The nearest palette colour of the value clamped to the palette's box, on the 8-bit scale or in
// linear light (the box and the colours then in linear values too); the error against the colour
// itself, whatever is written for it.
template <bool kLight>
class PaletteColour {
public:
    static constexpr int kPlanes = 3;
    static constexpr bool kLinear = kLight;

    explicit PaletteColour(const PaletteOutput& out)
        : m_nearest(*out.palette),
          m_box(BoxOf(*out.palette)),
          m_written(out.device && out.palette->device.size() == out.palette->colours.size()
                        ? &out.palette->device
                        : &out.palette->colours) {
        for (int c = 0; c < 3; ++c) {
            m_box.lo[c] = Of(m_box.lo[c]);
            m_box.hi[c] = Of(m_box.hi[c]);
        }
        for (const Rgb& colour : out.palette->colours)
            for (int c = 0; c < 3; ++c) m_values.push_back(Of(Channel(colour, c)));
    }

    [[gnu::always_inline]] void Treat(std::uint8_t* __restrict px, const std::int64_t* carried,
                                      std::int64_t* error) const {
        std::int32_t v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(Of(px[c]) + carried[c], m_box.lo[c], m_box.hi[c]));
        const auto k = static_cast<std::size_t>(m_nearest(v[0], v[1], v[2]));
        const Rgb& written = (*m_written)[k];
        px[0] = written.b;
        px[1] = written.g;
        px[2] = written.r;
        for (int c = 0; c < 3; ++c) error[c] = v[c] - m_values[3 * k + static_cast<std::size_t>(c)];
    }

private:
    static std::int32_t Of(std::int32_t byte) { return kLinear ? kSrgbToLinear16[byte] : byte; }

    std::conditional_t<kLinear, LinearNearestColour, NearestColour> m_nearest;
    PaletteBox m_box;
    std::vector<std::int32_t> m_values;  // b, g, r of each colour on the scale
    const std::vector<Rgb>* m_written;
};

// ---- The scan ----------------------------------------------------------------------------------

class ScanEngine : public DiffusionStream {
public:
    // Whether it has its ring: the picture as it was without.
    virtual bool Ok() const = 0;
};

// Any filter, as data.

template <typename Shares, typename Quantizer>
class ScanRows final : public ScanEngine {
public:
    static constexpr int kPlanes = Quantizer::kPlanes;

    ScanRows(std::int32_t width, std::int32_t height, const ScanMethod& method, Shares shares,
             Quantizer quantizer, PlaneAllocator& planes)
        : m_width(width),
          m_height(height),
          m_serpentine(method.options.serpentine),
          m_taps(static_cast<int>(method.filter.taps.size())),
          m_shares(std::move(shares)),
          m_quantizer(std::move(quantizer)) {
        for (int t = 0; t < m_taps; ++t) {
            const Tap& tap = method.filter.taps[static_cast<std::size_t>(t)];
            m_dx[t] = tap.dx;
            m_dy[t] = tap.dy;
            m_down = std::max(m_down, tap.dy);
            m_reach = std::max(m_reach, std::abs(tap.dx));
        }
        m_all = (1u << m_taps) - 1;
        if (width <= 0 || height <= 0) return;
        m_ringRows = std::min(m_down + 1, height);
        const std::uint64_t entries =
            static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(m_ringRows) * kPlanes;
        if (entries > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
                          sizeof(std::int64_t))
            return;
        m_entries = static_cast<std::int64_t*>(
            planes.Allocate(static_cast<std::size_t>(entries), sizeof(std::int64_t)));
    }
    ~ScanRows() override { std::free(m_entries); }
    ScanRows(const ScanRows&) = delete;
    ScanRows& operator=(const ScanRows&) = delete;

    bool Ok() const override { return m_entries != nullptr || m_width <= 0 || m_height <= 0; }

    void Rows(std::uint8_t* rows, std::int32_t count) override {
        if (m_entries == nullptr) return;
        count = std::min(count, m_height - m_y);
        for (std::int32_t i = 0; i < count; ++i)
            Row(rows + 3 * static_cast<std::size_t>(m_width) * static_cast<std::size_t>(i));
    }

private:
    std::int64_t* Entries(int c, std::int32_t y) const {
        return m_entries +
               (static_cast<std::size_t>(y % m_ringRows) * kPlanes + static_cast<std::size_t>(c)) *
                   static_cast<std::size_t>(m_width);
    }

    void Row(std::uint8_t* pixels) {
        const std::int32_t y = m_y++;
        const bool back = m_serpentine && (y & 1) != 0;
        const std::int32_t dir = back ? -1 : 1;
        // The taps whose rows exist, then per tap where its target lies from the pixel's entry.
        std::uint32_t rows = 0;
        std::ptrdiff_t offset[kPlanes][kMaxTaps] = {};
        std::int64_t* here[kPlanes];
        for (int c = 0; c < kPlanes; ++c) here[c] = Entries(c, y);
        for (int t = 0; t < m_taps; ++t) {
            if (y + m_dy[t] >= m_height) continue;
            rows |= 1u << t;
            for (int c = 0; c < kPlanes; ++c)
                offset[c][t] = (Entries(c, y + m_dy[t]) - here[c]) + dir * m_dx[t];
        }
        const std::int32_t inFrom = m_reach, inTo = m_width - m_reach;
        for (std::int32_t n = 0; n < m_width; ++n) {
            const std::int32_t x = back ? m_width - 1 - n : n;
            std::uint32_t present = rows;
            if (x < inFrom || x >= inTo)
                for (int t = 0; t < m_taps; ++t) {
                    const std::int32_t tx = x + dir * m_dx[t];
                    if (tx < 0 || tx >= m_width) present &= ~(1u << t);
                }
            std::int64_t carried[kPlanes], error[kPlanes];
            for (int c = 0; c < kPlanes; ++c) carried[c] = Shares::Read(here[c][x]);
            m_quantizer.Treat(pixels + 3 * static_cast<std::ptrdiff_t>(x), carried, error);
            for (int c = 0; c < kPlanes; ++c) {
                std::int64_t share[kMaxTaps];
                m_shares.Share(error[c], present, share, m_taps);
                std::int64_t* at = here[c] + x;
                if (present == m_all) {
                    for (int t = 0; t < m_taps; ++t) at[offset[c][t]] += share[t];
                    continue;
                }
                for (int t = 0; t < m_taps; ++t)
                    if ((present >> t & 1) != 0) at[offset[c][t]] += share[t];
            }
        }
        // Its slot becomes the one of the row m_ringRows below.
        for (int c = 0; c < kPlanes; ++c) std::fill(here[c], here[c] + m_width, std::int64_t{0});
    }

    std::int32_t m_width, m_height;
    bool m_serpentine;
    int m_taps;
    std::int32_t m_dx[kMaxTaps] = {}, m_dy[kMaxTaps] = {};
    std::uint32_t m_all = 0;  // every tap's target inside
    std::int32_t m_down = 0, m_reach = 0;
    std::int32_t m_ringRows = 1;
    std::int32_t m_y = 0;
    Shares m_shares;
    Quantizer m_quantizer;
    std::int64_t* m_entries = nullptr;
};

// ---- A known filter's loop ---------------------------------------------------------------------
//
// The same scan with the filter's taps constants: the tap loops unroll, each share lands at a
// fixed offset, and a share rule's weights and denominator fold. The shares for the pixel's own
// row stay in registers; the rows below are a ring padded by the filter's reach on either side,
// so that the shares of a pixel near an edge may land outside the picture, where nothing reads
// them, and the row below the last is a slot no one reads either. Only the error-conserving rule
// shares otherwise near an edge; every pixel of the others takes one path. The entries are 32-bit
// wherever the errors are held (every rule on the 8-bit scale, and the clamped ones in light).

template <const auto& kFilter>
struct KnownFilter {
    static constexpr int kTaps = static_cast<int>(kFilter.kTaps);
    static constexpr int RowTaps() {
        int n = 0;
        for (const Tap& t : kFilter.taps) n += t.dy == 0 ? 1 : 0;
        return n;
    }
    static constexpr std::int32_t Reach() {
        std::int32_t reach = 0;
        for (const Tap& t : kFilter.taps) reach = std::max(reach, t.dx < 0 ? -t.dx : t.dx);
        return reach;
    }
    static constexpr int kRowTaps = RowTaps();
    static constexpr std::int32_t kDown = kFilter.RowsBelow();
    static constexpr std::int32_t kReach = Reach();
    static_assert(kFilter.InTableOrder() && kFilter.LandsAhead() && kTaps <= kMaxTaps);
    // The pixel's own row first in tap order: x + 1 and perhaps x + 2.
    static_assert(kRowTaps >= 1 && kRowTaps <= 2 && kFilter.taps[0].dx == 1 &&
                  (kRowTaps == 1 || kFilter.taps[1].dx == 2));
};

template <int kFrom, int kTo, typename F>
[[gnu::always_inline]] inline void ForTaps(const F& f) {
    if constexpr (kFrom < kTo) {
        f(std::integral_constant<int, kFrom>{});
        ForTaps<kFrom + 1, kTo>(f);
    }
}

// Floyd–Steinberg's accumulation in 256ths.
template <const auto& kFilter>
struct KnownScaled {
    static constexpr bool kEdges = false;
    static_assert(256 % kFilter.denominator == 0);

    template <typename E>
    static E Read(E entry) {
        return entry >> 8;
    }
    template <typename E>
    [[gnu::always_inline]] void Share(std::int64_t error, E* share) const {
        ForTaps<0, KnownFilter<kFilter>::kTaps>([&](auto t) {
            constexpr std::int64_t k = kFilter.taps[t].weight * (256 / kFilter.denominator);
            share[t] = static_cast<E>(error * k);
        });
    }
};

// Each share floored on its own: k × q + floor(k × r / D) for e = q × D + r, D a power of two,
// without the product that might leave 64 bits.
template <const auto& kFilter>
struct KnownFloored {
    static constexpr bool kEdges = false;
    static_assert(IsPowerOfTwo(kFilter.denominator));

    template <typename E>
    static E Read(E entry) {
        return entry;
    }
    template <typename E>
    [[gnu::always_inline]] void Share(std::int64_t error, E* share) const {
        constexpr int shift = Log2(kFilter.denominator);
        const E e = static_cast<E>(error);
        const E q = e >> shift, r = e & (kFilter.denominator - 1);
        ForTaps<0, KnownFilter<kFilter>::kTaps>([&](auto t) {
            constexpr E k = kFilter.taps[t].weight;
            share[t] = k * q + ((k * r) >> shift);
        });
    }
};

// The error-conserving rule. Inside, on the 8-bit scale, whose errors lie within ±255, the shares
// of every error at the strength are a table; in light the error at the strength is split as
// q × D + r, the shares k × q plus a table by its sign and r. Near an edge, the data-driven rule.
template <const auto& kFilter, bool kLinear>
class KnownConserving {
public:
    static constexpr bool kEdges = true;
    static constexpr int kTaps = KnownFilter<kFilter>::kTaps;
    static constexpr std::int32_t kD = kFilter.denominator;

    KnownConserving(const ConservingRule& rule, std::int32_t strength) : m_strength(strength) {
        constexpr std::uint32_t all = (1u << kTaps) - 1;
        std::int64_t share[kMaxTaps];
        if constexpr (!kLinear) {
            m_table.resize(511 * static_cast<std::size_t>(kTaps));
            for (std::int32_t e = -255; e <= 255; ++e) {
                rule.Share(e, all, share, kTaps);
                for (int t = 0; t < kTaps; ++t)
                    m_table[static_cast<std::size_t>(e + 255) * kTaps +
                            static_cast<std::size_t>(t)] = static_cast<std::int32_t>(share[t]);
            }
        } else {
            // Representatives of either sign with remainder r, at full strength.
            const ConservingRule whole(kFilter.Taps(), 100);
            m_table.resize(2 * static_cast<std::size_t>(kD) * kTaps);
            for (int positive = 0; positive < 2; ++positive)
                for (std::int32_t r = 0; r < kD; ++r) {
                    const std::int32_t e = positive ? (r == 0 ? kD : r) : r - kD;
                    whole.Share(e, all, share, kTaps);
                    for (int t = 0; t < kTaps; ++t)
                        m_table[static_cast<std::size_t>(positive * kD + r) * kTaps +
                                static_cast<std::size_t>(t)] =
                            static_cast<std::int32_t>(share[t] -
                                                      kFilter.taps[t].weight * FloorDivide(e, kD));
                }
        }
    }

    template <typename E>
    static E Read(E entry) {
        return entry;
    }
    // The shares of an error inside, on the 8-bit scale.
    const std::int32_t* SharesOf(std::int32_t error) const {
        static_assert(!kLinear);
        return m_table.data() + static_cast<std::ptrdiff_t>(error + 255) * kTaps;
    }
    [[gnu::always_inline]] void Share(std::int64_t error, std::int32_t* share) const {
        if constexpr (!kLinear) {
            const std::int32_t* row =
                m_table.data() + static_cast<std::ptrdiff_t>(error + 255) * kTaps;
            ForTaps<0, kTaps>([&](auto t) { share[t] = row[t]; });
        } else {
            // Clamped values keep |error| within 65535, so the products stay in 32 bits.
            const std::int32_t e = StrengthError(static_cast<std::int32_t>(error), m_strength);
            const std::int32_t q = FloorDivide(e, kD), r = e - q * kD;
            const std::int32_t* parts =
                m_table.data() + static_cast<std::ptrdiff_t>((e > 0 ? kD : 0) + r) * kTaps;
            ForTaps<0, kTaps>([&](auto t) { share[t] = kFilter.taps[t].weight * q + parts[t]; });
        }
    }
    // A pixel near an edge, of edge class edgeClass (ConservingShares::ClassOf).
    [[gnu::always_inline]] void Edge(std::int64_t error, int edgeClass, std::int32_t* share) const {
        const std::int32_t e = StrengthError(static_cast<std::int32_t>(error), m_strength);
        const std::uint32_t extra = m_extras.Extra(edgeClass, e);
        ForTaps<0, kTaps>([&](auto t) {
            share[t] = FloorShare<kFilter.taps[t].weight, kD>(e) +
                       static_cast<std::int32_t>(extra >> t & 1);
        });
    }

private:
    const typename ConservingShares<kFilter>::Table& m_extras = ConservingShares<kFilter>::Extras();
    std::int32_t m_strength;
    std::vector<std::int32_t> m_table;  // by error, or by sign (negative first) and remainder
};

template <typename Q>
constexpr bool ByValue() {
    if constexpr (requires { Q::kByValue; })
        return Q::kByValue;
    else
        return false;
}

// Whether a quantiser's byte and error on the 8-bit scale are those of base + carried alone.
template <typename Q>
constexpr bool OfValue() {
    if constexpr (requires { Q::kOfValue; })
        return Q::kOfValue;
    else
        return false;
}

template <const auto& kFilter, typename Shares, typename Quantizer, typename Entry>
class KnownRows final : public ScanEngine {
public:
    using Taps = KnownFilter<kFilter>;
    static constexpr int kPlanes = Quantizer::kPlanes;
    static constexpr int kTaps = Taps::kTaps, kRowTaps = Taps::kRowTaps;
    static constexpr std::int32_t kSlots = Taps::kDown + 1, kReach = Taps::kReach;
    // A pixel inside, by one table by its clamped value: its shares, then its byte.
    static constexpr bool kFused =
        ByValue<Quantizer>() && std::is_same_v<Shares, KnownConserving<kFilter, false>>;
    // A power of two, so that a cell is a shift from its value.
    static constexpr int kCell = static_cast<int>(std::bit_ceil(static_cast<unsigned>(kTaps) + 1));
    // The same for the own rules, unclamped: a table of the values that occur but for errors
    // held far out, which take the quantiser itself.
    // (The scaled shares' chain is shorter by arithmetic.)
    static constexpr bool kFusedOwn =
        OfValue<Quantizer>() && std::is_same_v<Shares, KnownFloored<kFilter>>;
    static constexpr std::int32_t kLow = -192, kHigh = 447;

    KnownRows(std::int32_t width, std::int32_t height, const ScanMethod& method, Shares shares,
              Quantizer quantizer, PlaneAllocator& planes)
        : m_width(width),
          m_height(height),
          m_serpentine(method.options.serpentine),
          m_stride(static_cast<std::size_t>(width) + 2 * kReach),
          m_shares(std::move(shares)),
          m_quantizer(std::move(quantizer)) {
        if (width <= 0 || height <= 0) return;
        if constexpr (kFused) {
            m_cells.resize(static_cast<std::size_t>(m_quantizer.Top() + 1) * kCell);
            for (std::int32_t v = 0; v <= m_quantizer.Top(); ++v) {
                const Output out = m_quantizer.OutputOf(v);
                const std::int32_t* shares = m_shares.SharesOf(v - out.value);
                std::int32_t* cell = m_cells.data() + static_cast<std::size_t>(v) * kCell;
                std::copy(shares, shares + kTaps, cell);
                cell[kTaps] = out.byte;
            }
        }
        if constexpr (kFusedOwn) {
            m_cells.resize(static_cast<std::size_t>(kHigh - kLow + 1) * kCell);
            for (std::int32_t v = kLow; v <= kHigh; ++v) {
                std::int32_t* cell = m_cells.data() + static_cast<std::size_t>(v - kLow) * kCell;
                cell[kTaps] = Alone(v, cell);
            }
        }
        const std::uint64_t entries = static_cast<std::uint64_t>(m_stride) * kSlots * kPlanes;
        if (entries >
            static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(Entry))
            return;
        m_entries =
            static_cast<Entry*>(planes.Allocate(static_cast<std::size_t>(entries), sizeof(Entry)));
    }
    ~KnownRows() override { std::free(m_entries); }
    KnownRows(const KnownRows&) = delete;
    KnownRows& operator=(const KnownRows&) = delete;

    bool Ok() const override { return m_entries != nullptr || m_width <= 0 || m_height <= 0; }

    void Rows(std::uint8_t* rows, std::int32_t count) override {
        if (m_entries == nullptr) return;
        count = std::min(count, m_height - m_y);
        for (std::int32_t i = 0; i < count; ++i)
            Row(rows + 3 * static_cast<std::size_t>(m_width) * static_cast<std::size_t>(i));
    }

private:
    struct Ring {
        Entry* at[kSlots][kPlanes];  // entry x = 0 of the pixel's row and each below, per plane
    };

    void Row(std::uint8_t* pixels) {
        const std::int32_t y = m_y++;
        Ring ring;
        for (std::int32_t d = 0; d < kSlots; ++d) {
            const std::int32_t slot = (m_slot + d) % kSlots;
            for (int c = 0; c < kPlanes; ++c)
                ring.at[d][c] =
                    m_entries +
                    (static_cast<std::size_t>(slot) * kPlanes + static_cast<std::size_t>(c)) *
                        m_stride +
                    kReach;
        }
        if (m_serpentine && (y & 1) != 0)
            Scan<-1>(pixels, ring, y);
        else
            Scan<1>(pixels, ring, y);
        // Its slot becomes the one of the row kSlots below.
        for (int c = 0; c < kPlanes; ++c)
            std::fill(ring.at[0][c] - kReach, ring.at[0][c] - kReach + m_stride, Entry{0});
        m_slot = (m_slot + 1) % kSlots;
    }

    // What x + 1 and x + 2 have from this row, per plane.
    struct Ahead {
        Entry next[kPlanes] = {}, after[kPlanes] = {};
    };

    template <int kDir, bool kEdge>
    [[gnu::always_inline]] void Step(std::uint8_t* __restrict pixels, const Ring& ring,
                                     Ahead& ahead, std::int32_t x, int edgeClass) const {
        if constexpr (kFused && !kEdge) {
            std::uint8_t* const px = pixels + 3 * static_cast<std::ptrdiff_t>(x);
            const std::int32_t* const cells = m_cells.data();
            const std::int32_t top = m_quantizer.Top();
            for (int c = 0; c < kPlanes; ++c) {
                const std::int32_t v = std::clamp(
                    m_quantizer.BaseOf(px, c) + ring.at[0][c][x] + ahead.next[c], 0, top);
                const std::int32_t* const share = cells + static_cast<std::ptrdiff_t>(v) * kCell;
                Quantizer::Write(px, c, share[kTaps]);
                Spread<kDir>(ring, ahead, x, c, share);
            }
            return;
        }
        if constexpr (kFusedOwn) {
            std::uint8_t* const px = pixels + 3 * static_cast<std::ptrdiff_t>(x);
            const std::int32_t* const cells = m_cells.data();
            for (int c = 0; c < kPlanes; ++c) {
                const std::int32_t v = (kPlanes == 1 ? Mean(px) : px[c]) +
                                       static_cast<std::int32_t>(Shares::Read(
                                           static_cast<Entry>(ring.at[0][c][x] + ahead.next[c])));
                Entry far[kCell];
                const Entry* share;
                if (static_cast<std::uint32_t>(v - kLow) <=
                    static_cast<std::uint32_t>(kHigh - kLow)) {
                    share = cells + static_cast<std::ptrdiff_t>(v - kLow) * kCell;
                } else {
                    far[kTaps] = Alone(v, far);
                    share = far;
                }
                if constexpr (kPlanes == 1)
                    px[0] = px[1] = px[2] = static_cast<std::uint8_t>(share[kTaps]);
                else
                    px[c] = static_cast<std::uint8_t>(share[kTaps]);
                Spread<kDir>(ring, ahead, x, c, share);
            }
            return;
        }
        std::int64_t carried[kPlanes], error[kPlanes];
        for (int c = 0; c < kPlanes; ++c)
            carried[c] = Shares::Read(static_cast<Entry>(ring.at[0][c][x] + ahead.next[c]));
        m_quantizer.Treat(pixels + 3 * static_cast<std::ptrdiff_t>(x), carried, error);
        for (int c = 0; c < kPlanes; ++c) {
            Entry share[kTaps];
            if constexpr (kEdge)
                m_shares.Edge(error[c], edgeClass, share);
            else
                m_shares.Share(error[c], share);
            Spread<kDir>(ring, ahead, x, c, share);
        }
    }

    // The byte of value v by the quantiser itself, on a pixel of three equal bytes, and its
    // error's shares.
    std::int32_t Alone(std::int32_t v, Entry* share) const {
        const std::uint8_t b = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        std::uint8_t px[3] = {b, b, b};
        const std::int64_t carried[3] = {v - b, v - b, v - b};
        std::int64_t error[3];
        m_quantizer.Treat(px, carried, error);
        m_shares.Share(error[0], share);
        return px[0];
    }

    // A pixel's shares of plane c: its own row's ahead, the rest to the rows below.
    template <int kDir>
    [[gnu::always_inline]] static void Spread(const Ring& ring, Ahead& ahead, std::int32_t x, int c,
                                              const Entry* share) {
        if constexpr (kRowTaps == 2) {
            ahead.next[c] = ahead.after[c] + share[0];
            ahead.after[c] = share[1];
        } else {
            ahead.next[c] = share[0];
        }
        ForTaps<kRowTaps, kTaps>([&](auto t) {
            constexpr Tap tap = kFilter.taps[t];
            ring.at[tap.dy][c][x + kDir * tap.dx] += share[t];
        });
    }

    template <int kDir>
    void Scan(std::uint8_t* __restrict pixels, const Ring& ring, std::int32_t y) const {
        Ahead ahead;
        const std::int32_t width = m_width;
        const auto at = [&](std::int32_t n) { return kDir > 0 ? n : width - 1 - n; };
        if constexpr (!Shares::kEdges) {
            for (std::int32_t n = 0; n < width; ++n)
                Step<kDir, false>(pixels, ring, ahead, at(n), 0);
        } else {
            // A mirrored row's pixel has the room of its mirror image in a row left to right.
            using Classes = ConservingShares<kFilter>;
            const auto edge = [&](std::int32_t n) {
                const std::int32_t x = at(n);
                const int edgeClass = Classes::ClassOf(n, y, width, m_height);
                if (edgeClass == Classes::kInterior)
                    Step<kDir, false>(pixels, ring, ahead, x, edgeClass);
                else
                    Step<kDir, true>(pixels, ring, ahead, x, edgeClass);
            };
            if (y + Taps::kDown >= m_height) {
                for (std::int32_t n = 0; n < width; ++n) edge(n);
                return;
            }
            const std::int32_t from = std::min(kReach, width);
            const std::int32_t to = std::max(from, width - kReach);
            for (std::int32_t n = 0; n < from; ++n) edge(n);
            for (std::int32_t n = from; n < to; ++n)
                Step<kDir, false>(pixels, ring, ahead, at(n), Classes::kInterior);
            for (std::int32_t n = to; n < width; ++n) edge(n);
        }
    }

    std::int32_t m_width, m_height;
    bool m_serpentine;
    std::size_t m_stride;  // entries of a plane's row, the padding on either side included
    std::int32_t m_y = 0, m_slot = 0;
    Shares m_shares;
    Quantizer m_quantizer;
    std::vector<std::int32_t> m_cells;  // kFused: kCell by value
    Entry* m_entries = nullptr;
};

template <const auto& kFilter>
struct FilterTag {};
struct DataFilter {};

bool SameTaps(const FilterTaps& a, const FilterTaps& b) {
    if (a.denominator != b.denominator || a.taps.size() != b.taps.size()) return false;
    for (std::size_t t = 0; t < a.taps.size(); ++t)
        if (a.taps[t].dx != b.taps[t].dx || a.taps[t].dy != b.taps[t].dy ||
            a.taps[t].weight != b.taps[t].weight)
            return false;
    return true;
}

// use(FilterTag<filter>) for a filter of DiffusionFilters.h, use(DataFilter) for any other.
template <typename Use>
auto WithFilter(const FilterTaps& taps, const Use& use) {
    if (SameTaps(taps, kFloydSteinberg.Taps())) return use(FilterTag<kFloydSteinberg>{});
    if (SameTaps(taps, kSierra.Taps())) return use(FilterTag<kSierra>{});
    if (SameTaps(taps, kSierraLite.Taps())) return use(FilterTag<kSierraLite>{});
    if (SameTaps(taps, kJarvisJudiceNinke.Taps())) return use(FilterTag<kJarvisJudiceNinke>{});
    if (SameTaps(taps, kStucki.Taps())) return use(FilterTag<kStucki>{});
    if (SameTaps(taps, kBurkes.Taps())) return use(FilterTag<kBurkes>{});
    if (SameTaps(taps, kAtkinson.Taps())) return use(FilterTag<kAtkinson>{});
    if (SameTaps(taps, kTwoRowSierra.Taps())) return use(FilterTag<kTwoRowSierra>{});
    return use(DataFilter{});
}

// The engine for a pairing: the filter's own loop where it has one (the own share rules only for
// the filters of the methods that take them), else the data-driven one.
template <typename Shares, typename Quantizer>
std::unique_ptr<ScanEngine> Engine(std::int32_t width, std::int32_t height,
                                   const ScanMethod& method, const Shares& shares,
                                   const Quantizer& quantizer, PlaneAllocator& planes) {
    using Generic = ScanRows<Shares, Quantizer>;
    return WithFilter(method.filter, [&]<typename Tag>(Tag) -> std::unique_ptr<ScanEngine> {
        if constexpr (!std::is_same_v<Tag, DataFilter>) {
            constexpr const auto& f = []<const auto & kF>(FilterTag<kF>)->const auto& {
                return kF;
            }
            (Tag{});
            constexpr bool fs = std::is_same_v<Tag, FilterTag<kFloydSteinberg>>;
            constexpr bool own = fs || std::is_same_v<Tag, FilterTag<kSierra>> ||
                                 std::is_same_v<Tag, FilterTag<kSierraLite>>;
            if constexpr (std::is_same_v<Shares, ConservingRule>) {
                using Known =
                    KnownRows<f, KnownConserving<f, Quantizer::kLinear>, Quantizer, std::int32_t>;
                return std::unique_ptr<ScanEngine>(new (std::nothrow) Known(
                    width, height, method,
                    KnownConserving<f, Quantizer::kLinear>(shares, method.options.strength),
                    quantizer, planes));
            } else if constexpr (std::is_same_v<Shares, ScaledRule> && fs) {
                using Entry = std::conditional_t<Quantizer::kLinear, std::int64_t, std::int32_t>;
                using Known = KnownRows<f, KnownScaled<f>, Quantizer, Entry>;
                return std::unique_ptr<ScanEngine>(new (std::nothrow) Known(
                    width, height, method, KnownScaled<f>{}, quantizer, planes));
            } else if constexpr (std::is_same_v<Shares, FlooredRule> && own) {
                using Entry = std::conditional_t<Quantizer::kLinear, std::int64_t, std::int32_t>;
                using Known = KnownRows<f, KnownFloored<f>, Quantizer, Entry>;
                return std::unique_ptr<ScanEngine>(new (std::nothrow) Known(
                    width, height, method, KnownFloored<f>{}, quantizer, planes));
            }
        }
        return std::unique_ptr<ScanEngine>(
            new (std::nothrow) Generic(width, height, method, shares, quantizer, planes));
    });
}

// The shift that takes a value's top bits to a table of 2^n entries, or none for another size.
std::optional<int> TableShift(std::size_t size) {
    for (int bits = 0; bits <= 8; ++bits)
        if (size == (std::size_t{1} << bits)) return 8 - bits;
    return std::nullopt;
}

// Calls use(shares, quantizer) with the pairing the method asks for; refused for a method it
// cannot run (a filter that is not one, a count, strength or palette the method refuses).
template <typename R, typename Refuse, typename Use>
R Dispatch(const ScanMethod& m, const Refuse& refused, const Use& use) {
    const FilterTaps& f = m.filter;
    if (f.taps.empty() || f.taps.size() > kMaxTaps || f.denominator <= 0 ||
        f.denominator > (1 << 15))
        return refused();
    for (const Tap& t : f.taps)
        if (t.dy < 0 || (t.dy == 0 && t.dx <= 0)) return refused();  // must land ahead
    const MethodOptions& o = m.options;
    const std::optional<LevelLadder> ladder = LadderOf(m.levelCount);
    if (m.output == ScanOutput::kLadder && !ladder) return refused();
    if (m.shares == ScanShares::kConserving) {
        if (!IsStrength(o.strength)) return refused();
        const ConservingRule shares(f, o.strength);
        switch (m.output) {
            case ScanOutput::kBlackOrWhite:
                if (o.linear)
                    return use(shares, Clamped<LinearBlackOrWhite, 1>(LinearBlackOrWhite{o.luma}));
                return use(shares, Clamped<BlackOrWhite, 1>(BlackOrWhite{}));
            case ScanOutput::kLadder:
                if (o.linear)
                    return use(shares, Clamped<LinearNearestRung, 3>(LinearNearestRung{*ladder}));
                return use(shares, Clamped<NearestRung, 3>(NearestRung{*ladder}));
            case ScanOutput::kPalette:
                if (m.palette.palette == nullptr || m.palette.palette->colours.empty())
                    return refused();
                if (o.linear) return use(shares, PaletteColour<true>(m.palette));
                return use(shares, PaletteColour<false>(m.palette));
            default:
                return refused();
        }
    }
    const auto own = [&](const auto& shares) -> R {
        switch (m.output) {
            case ScanOutput::kBlackOrWhite:
                if (o.linear) return use(shares, OwnBlackOrWhite<true>{o.luma});
                return use(shares, OwnBlackOrWhite<false>{o.luma});
            case ScanOutput::kThreshold:
                if (o.linear) return use(shares, OwnThreshold<true>{});
                return use(shares, OwnThreshold<false>{});
            case ScanOutput::kTable: {
                const std::optional<int> shift = TableShift(m.table.size());
                if (!shift) return refused();
                return use(shares, OwnTable{m.table, *shift});
            }
            case ScanOutput::kLadder:
                if (o.linear) return use(shares, OwnLadder<true>(*ladder));
                return use(shares, OwnLadder<false>(*ladder));
            default:
                return refused();
        }
    };
    if (m.shares == ScanShares::kScaled) {
        if (256 % f.denominator != 0) return refused();
        return own(ScaledRule(f));
    }
    return own(FlooredRule(f));
}

}  // namespace

Diffusion ScanDiffuse(std::uint8_t* work, std::int32_t width, std::int32_t height,
                      const ScanMethod& method, PlaneAllocator& planes) {
    if (width <= 0 || height <= 0) return Diffusion::kDone;
    // No object may exceed PTRDIFF_MAX bytes, so no such picture can be the one given.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
        static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / 3)
        return Diffusion::kNoMemory;
    return Dispatch<Diffusion>(
        method, [] { return Diffusion::kDone; },
        [&](const auto& shares, const auto& quantizer) {
            const std::unique_ptr<ScanEngine> rows =
                Engine(width, height, method, shares, quantizer, planes);
            if (!rows || !rows->Ok()) return Diffusion::kNoMemory;
            rows->Rows(work, height);
            return Diffusion::kDone;
        });
}

std::unique_ptr<DiffusionStream> StreamScan(std::int32_t width, std::int32_t height,
                                            const ScanMethod& method) {
    using Stream = std::unique_ptr<DiffusionStream>;
    return Dispatch<Stream>(
        method, [] { return Stream(std::make_unique<UnchangedRows>()); },
        [&](const auto& shares, const auto& quantizer) -> Stream {
            std::unique_ptr<ScanEngine> rows =
                Engine(width, height, method, shares, quantizer, SystemPlanes());
            if (!rows || !rows->Ok()) return nullptr;
            return rows;
        });
}

}  // namespace halftone
