// The zoom levels of the frames: the fits, and the levels that draw each picture pixel as an
// exact k x k block.
#pragma once

#include <optional>
#include <string_view>

namespace view {

enum class Zoom {
    kFit,        // stretched to the frame, nearest neighbour: the view at start
    kFitSmooth,  // stretched to the frame, each screen pixel the mean of what it covers
    // As large as fits in the frame at the picture's own shape, centred, the rest background.
    kFitShape,
    kFitShapeSmooth,  // the same, each screen pixel the mean of what it covers
    k1,
    k2,
    k3,
    k4,
    k6,
    k8,
    k16,
};

// Every level, in the order the menu lists them and the steps walk them.
inline constexpr Zoom kZooms[] = {
    Zoom::kFit, Zoom::kFitSmooth, Zoom::kFitShape, Zoom::kFitShapeSmooth,
    Zoom::k1,   Zoom::k2,         Zoom::k3,        Zoom::k4,
    Zoom::k6,   Zoom::k8,         Zoom::k16};

// Screen pixels per picture pixel along each side; 0 at the fits.
int BlockSize(Zoom zoom);
inline bool IsFit(Zoom zoom) {
    return BlockSize(zoom) == 0;
}
// Whether a fit keeps the picture's shape, and whether it means the pixels it covers.
bool KeepsShape(Zoom zoom);
bool IsSmooth(Zoom zoom);
// The k:1 level of a block size, if there is one.
std::optional<Zoom> ZoomOfBlock(int block);
// "Fit", "Fit, smooth", "Fit, keep shape", "1:1", ...
std::string_view ZoomName(Zoom zoom);
// The level of a name ZoomName gives.
std::optional<Zoom> ZoomNamed(std::string_view name);

// One step in (a fit goes to 1:1) or out (1:1 goes to fit, the fit to return to); the ends stay.
Zoom StepIn(Zoom zoom);
Zoom StepOut(Zoom zoom, Zoom fit);

}  // namespace view
