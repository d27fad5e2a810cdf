// The loop as three stages, each band passing through them in turn: fetch (with the copy into
// work rows), the method, store (with the copy back). A few places hold a band each, so that
// while the method runs on one band the next is fetched and the one before stored.
#include "stream/BandedRows.h"

#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/LargeBlock.h"

namespace stream {
namespace {

// Bands in hand at once: one fetched, one processed, one stored, and one to spare, so that a stage
// the machine holds back for a moment holds up no other. (With three, the method waited for
// fetches whenever a store ran late: diffusion renders took 15 to 25% longer.)
constexpr std::int32_t kPlaces = 4;

// The stored rows of a loaded picture, where they already are.
class PictureBands final : public StoredBands {
public:
    PictureBands(std::uint8_t* bits, std::int32_t height, std::size_t stride)
        : m_bits(bits), m_height(height), m_stride(stride) {}

    bool InPlace() const override { return true; }
    std::uint8_t* Fetch(std::int32_t top, std::int32_t count, std::uint8_t*) override {
        return m_bits + m_stride * static_cast<std::size_t>(m_height - top - count);
    }
    bool Store(std::int32_t, std::int32_t, const std::uint8_t*) override { return true; }

private:
    std::uint8_t* m_bits;
    std::int32_t m_height;
    std::size_t m_stride;
};

// The bands of one run and what each stage does to band k, which takes place k % places.
class Bands {
public:
    // With at most places places (1..kPlaces).
    Bands(StoredBands& rows, pipeline::RenderRows& render, std::int32_t width, std::int32_t height,
          std::size_t stride, std::int32_t bandRows, std::int32_t places)
        : m_rows(rows),
          m_render(render),
          m_height(height),
          m_stride(stride),
          m_rowBytes(3 * static_cast<std::size_t>(width)),
          m_band(bandRows < 1        ? 1
                 : bandRows < height ? bandRows
                                     : height),
          m_count((height - 1) / m_band + 1),
          m_places(m_count < places ? m_count : places) {}

    // False without memory for the places.
    bool Allocate() {
        const std::size_t band = static_cast<std::size_t>(m_band);
        const std::size_t places = static_cast<std::size_t>(m_places);
        const std::size_t rowBytes = m_rowBytes + (m_rows.InPlace() ? 0 : m_stride);
        if (band * places > std::numeric_limits<std::size_t>::max() / rowBytes) return false;
        // Zeroed, so fill bytes a source does not read stay zero; and a block whose first touch
        // is cheap (fresh pages cost more to fault in than the copies into them).
        m_block = platform::AllocateLargeBlock(rowBytes * band * places);
        if (!m_block) return false;
        m_work = m_block.get();
        if (!m_rows.InPlace()) m_placed = m_block.get() + m_rowBytes * band * places;
        return true;
    }

    std::int32_t Count() const { return m_count; }
    std::int32_t Places() const { return m_places; }

    bool Fetch(std::int32_t k) {
        const std::size_t place = Place(k);
        std::uint8_t* placed =
            m_placed ? m_placed + m_stride * static_cast<std::size_t>(m_band) * place : nullptr;
        std::uint8_t* stored = m_rows.Fetch(Top(k), Rows(k), placed);
        if (stored == nullptr) return false;
        m_stored[place] = stored;
        const auto n = static_cast<std::size_t>(Rows(k));
        std::uint8_t* work = Work(place);
        for (std::size_t r = 0; r < n; ++r)
            std::memcpy(work + m_rowBytes * r, stored + m_stride * (n - 1 - r), m_rowBytes);
        return true;
    }

    // In bands the method has its rows from the start: no band fails.
    void Process(std::int32_t k) { (void)m_render.Rows(Work(Place(k)), Rows(k)); }

    bool Store(std::int32_t k) {
        const std::size_t place = Place(k);
        std::uint8_t* stored = m_stored[place];
        const auto n = static_cast<std::size_t>(Rows(k));
        const std::uint8_t* work = Work(place);
        for (std::size_t r = 0; r < n; ++r)
            std::memcpy(stored + m_stride * (n - 1 - r), work + m_rowBytes * r, m_rowBytes);
        return m_rows.Store(Top(k), Rows(k), stored);
    }

private:
    std::size_t Place(std::int32_t k) const { return static_cast<std::size_t>(k % m_places); }
    std::int32_t Top(std::int32_t k) const { return k * m_band; }
    std::int32_t Rows(std::int32_t k) const {
        return m_height - Top(k) < m_band ? m_height - Top(k) : m_band;
    }
    std::uint8_t* Work(std::size_t place) const {
        return m_work + m_rowBytes * static_cast<std::size_t>(m_band) * place;
    }

    StoredBands& m_rows;
    pipeline::RenderRows& m_render;
    std::int32_t m_height;
    std::size_t m_stride, m_rowBytes;
    std::int32_t m_band;           // rows of every band but the last
    std::int32_t m_count;          // bands
    std::int32_t m_places;         // at most kPlaces
    platform::LargeBlock m_block;  // the places: work rows, then stored rows
    std::uint8_t* m_work = nullptr;
    std::uint8_t* m_placed = nullptr;      // unless the rows are in place
    std::uint8_t* m_stored[kPlaces] = {};  // each place's band as Fetch gave it
};

BandsOutcome OneAfterAnother(Bands& bands) {
    for (std::int32_t k = 0; k < bands.Count(); ++k) {
        if (!bands.Fetch(k)) return BandsOutcome::kFailed;
        bands.Process(k);
        if (!bands.Store(k)) return BandsOutcome::kFailed;
    }
    return BandsOutcome::kDone;
}

// The stages on three threads: fetching and storing each on a thread of their own, the method on
// the calling one (which holds the method's pool). Each stage waits for the one before it to
// finish a band, and fetching for storing to free its place.
class Pipeline {
public:
    explicit Pipeline(Bands& bands) : m_bands(bands) {}

    // Empty when a thread could not be had: then no band was touched.
    std::optional<BandsOutcome> Run() {
        std::jthread fetching, storing;
        try {
            fetching = std::jthread([this] { FetchAll(); });
            storing = std::jthread([this] { StoreAll(); });
        } catch (const std::system_error&) {
        }
        const bool started = fetching.joinable() && storing.joinable();
        {
            const std::lock_guard lock(m_mutex);
            (started ? m_started : m_abandoned) = true;
        }
        m_fetchable.notify_one();
        m_storable.notify_one();
        if (!started) return std::nullopt;
        ProcessAll();
        fetching.join();
        storing.join();
        return m_fetchFailed || m_storeFailed ? BandsOutcome::kFailed : BandsOutcome::kDone;
    }

private:
    // Until both threads run, neither touches a band.
    bool Started(std::unique_lock<std::mutex>& lock, std::condition_variable& wake) {
        wake.wait(lock, [this] { return m_started || m_abandoned; });
        return m_started;
    }

    // Each stage wakes only the stage that waits for it (a wake-up on a processor may well
    // preempt a thread of the method's wavefront, which holds up every row after it), and
    // after it has let go of the mutex.
    void FetchAll() {
        std::unique_lock lock(m_mutex);
        if (!Started(lock, m_fetchable)) return;
        for (std::int32_t k = 0; k < m_bands.Count(); ++k) {
            // Band k takes the place of band k − places, once that is stored.
            m_fetchable.wait(lock,
                             [&] { return m_stored > k - m_bands.Places() || m_storeFailed; });
            if (m_storeFailed) return;
            lock.unlock();
            const bool fetched = m_bands.Fetch(k);
            lock.lock();
            if (fetched)
                m_fetched = k + 1;
            else
                m_fetchFailed = true;
            lock.unlock();
            m_processable.notify_one();
            if (!fetched) return;
            lock.lock();
        }
    }

    void ProcessAll() {
        std::unique_lock lock(m_mutex);
        for (std::int32_t k = 0; k < m_bands.Count(); ++k) {
            // The bands fetched before a failed fetch go on, as in the plain loop.
            m_processable.wait(lock,
                               [&] { return m_fetched > k || m_fetchFailed || m_storeFailed; });
            if (m_fetched <= k || m_storeFailed) break;
            lock.unlock();
            m_bands.Process(k);
            lock.lock();
            m_processed = k + 1;
            lock.unlock();
            m_storable.notify_one();
            lock.lock();
        }
        m_processingOver = true;
        lock.unlock();
        m_storable.notify_one();
    }

    void StoreAll() {
        std::unique_lock lock(m_mutex);
        if (!Started(lock, m_storable)) return;
        for (std::int32_t k = 0; k < m_bands.Count(); ++k) {
            m_storable.wait(lock, [&] { return m_processed > k || m_processingOver; });
            if (m_processed <= k) return;
            lock.unlock();
            const bool stored = m_bands.Store(k);
            lock.lock();
            if (stored)
                m_stored = k + 1;
            else
                m_storeFailed = true;
            lock.unlock();
            m_fetchable.notify_one();
            if (!stored) {
                m_processable.notify_one();
                return;
            }
            lock.lock();
        }
    }

    Bands& m_bands;
    std::mutex m_mutex;  // guards all below but the wakes
    std::condition_variable m_fetchable, m_processable, m_storable;  // wake each stage
    bool m_started = false, m_abandoned = false;
    std::int32_t m_fetched = 0, m_processed = 0, m_stored = 0;  // bands through each stage
    bool m_fetchFailed = false, m_storeFailed = false;
    bool m_processingOver = false;  // the method takes no further band
};

}  // namespace

BandsOutcome RunBands(StoredBands& rows, pipeline::RenderRows& render, std::int32_t width,
                      std::int32_t height, std::size_t stride, std::int32_t bandRows) {
    if (render.Start() == pipeline::Applied::kNoMemory) return BandsOutcome::kNoMemory;
    if (width <= 0 || height <= 0) return BandsOutcome::kDone;
    // One band has nothing to overlap. Nor has a threshold method in memory but its copies,
    // which are as quick as the method: beside it they only took longer, the rows passing from
    // one processor's caches to another's.
    const bool overlap = bandRows < height && (!rows.InPlace() || render.Diffuses());
    Bands bands(rows, render, width, height, stride, bandRows, overlap ? kPlaces : 1);
    if (!bands.Allocate()) return BandsOutcome::kNoMemory;
    if (overlap) {
        Pipeline pipeline(bands);
        if (const std::optional<BandsOutcome> outcome = pipeline.Run()) return *outcome;
    }
    return OneAfterAnother(bands);
}

pipeline::Applied ProcessInBands(image::CMyDIB& picture, const pipeline::RenderSpec& renderSpec,
                                 std::int32_t bandRows, double* methodMs) {
    const std::int32_t width = picture.GetWidth(), height = picture.GetHeight();
    const std::int32_t band = bandRows > 0 ? bandRows : BandRowsFor(renderSpec.method, width);
    pipeline::RenderRows render(renderSpec, width, height, band);
    if (render.Start() == pipeline::Applied::kNoMemory) return render.Start();
    // A picture 0 pixels wide may still claim two billion empty rows; there is nothing to do.
    if (picture.GetBlockSize() == 0) return render.Start();
    PictureBands bands(picture.GetBits(), height, picture.GetStride());
    switch (RunBands(bands, render, width, height, picture.GetStride(), band)) {
        case BandsOutcome::kDone:
        case BandsOutcome::kFailed:  // cannot happen in memory
            break;
        case BandsOutcome::kNoMemory:
            return pipeline::Applied::kNoMemory;
    }
    if (methodMs) *methodMs = render.MethodMilliseconds();
    return render.Start();
}

}  // namespace stream
