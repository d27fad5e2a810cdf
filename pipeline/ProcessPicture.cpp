// Shared by the dialog's display and the command-line renderer, so both give the same bytes.
#include "pipeline/ProcessPicture.h"

#include "halftone/Threads.h"
#include "pipeline/RenderRows.h"

namespace pipeline {

Applied ProcessPicture(image::CMyDIB& picture, const RenderSpec& renderSpec,
                       halftone::PlaneAllocator& planes) {
    parallel::ThreadPool* const pool = halftone::ThreadPoolInUse();
    picture.BitsToWork(pool);
    const std::int32_t width = picture.GetWidth();
    const std::int32_t height = picture.GetHeight();
    RenderRows render(renderSpec, width, height, RenderRows::kWholePicture, planes);
    const Applied applied = render.Rows(picture.GetWork(), height);
    // Without memory the gray pass alone would show as the method's result.
    if (applied != Applied::kNoMemory) picture.WorkToBits(pool);
    return applied;
}

}  // namespace pipeline
