// The table of levels.
#include "view/Zoom.h"

#include <algorithm>
#include <iterator>

namespace view {
namespace {

// Answers questions about zoom levels from one constant table. Sizes and names are looked up by
// level, and the reverse lookups scan the same rows. Stepping walks kZooms instead, but still
// needs the table, because IsFit takes a block of 0 to mean a fit.
struct Level {
    Zoom zoom;
    int block;
    std::string_view name;
};

constexpr Level kLevels[] = {
    {Zoom::kFit, 0, "Fit"},
    {Zoom::kFitSmooth, 0, "Fit, smooth"},
    {Zoom::kFitShape, 0, "Fit, keep shape"},
    {Zoom::kFitShapeSmooth, 0, "Fit, keep shape, smooth"},
    {Zoom::k1, 1, "1:1"},
    {Zoom::k2, 2, "2:1"},
    {Zoom::k3, 3, "3:1"},
    {Zoom::k4, 4, "4:1"},
    {Zoom::k6, 6, "6:1"},
    {Zoom::k8, 8, "8:1"},
    {Zoom::k16, 16, "16:1"},
};

// Every Zoom value needs a row in kLevels, since the search result is dereferenced directly.
const Level& LevelOf(Zoom zoom) {
    return *std::find_if(std::begin(kLevels), std::end(kLevels),
                         [zoom](const Level& level) { return level.zoom == zoom; });
}

}  // namespace

int BlockSize(Zoom zoom) {
    return LevelOf(zoom).block;
}

// Requiring block > 0 keeps 0 from matching the fit rows; 6 gives k6, 5 gives nullopt.
std::optional<Zoom> ZoomOfBlock(int block) {
    for (const Level& level : kLevels)
        if (level.block == block && block > 0) return level.zoom;
    return std::nullopt;
}

std::string_view ZoomName(Zoom zoom) {
    return LevelOf(zoom).name;
}

std::optional<Zoom> ZoomNamed(std::string_view name) {
    for (const Level& level : kLevels)
        if (level.name == name) return level.zoom;
    return std::nullopt;
}

bool KeepsShape(Zoom zoom) {
    return zoom == Zoom::kFitShape || zoom == Zoom::kFitShapeSmooth;
}

bool IsSmooth(Zoom zoom) {
    return zoom == Zoom::kFitSmooth || zoom == Zoom::kFitShapeSmooth;
}

Zoom StepIn(Zoom zoom) {
    if (IsFit(zoom)) return Zoom::k1;
    const auto* next = std::find(std::begin(kZooms), std::end(kZooms), zoom) + 1;
    // From k8 this gives k16; k16 has no successor and stays.
    return next == std::end(kZooms) ? zoom : *next;
}

Zoom StepOut(Zoom zoom, Zoom fit) {
    if (IsFit(zoom)) return zoom;
    // Handled before the walk because k1's predecessor in kZooms is kFitShapeSmooth, whatever fit
    // the caller passed.
    if (zoom == Zoom::k1) return fit;
    return *(std::find(std::begin(kZooms), std::end(kZooms), zoom) - 1);
}

}  // namespace view
