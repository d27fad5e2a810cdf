// Shared by the dialog's display and the command-line renderer, so both give the same bytes.
#include "pipeline/ProcessPicture.h"

#include "halftone/Threads.h"
#include "pipeline/ToGray.h"

namespace pipeline {

Applied ProcessPicture(image::CMyDIB& picture, const ProcessSettings& settings) {
    parallel::ThreadPool* const pool = halftone::ThreadPoolInUse();
    picture.BitsToWork(pool);
    const std::int32_t width = picture.GetWidth();
    const std::int32_t height = picture.GetHeight();
    if (settings.gray) ToGray(picture.GetWork(), width, height);
    const Applied applied =
        ApplyMethod(settings.code, picture.GetWork(), width, height, settings.levels,
                    settings.planes ? *settings.planes : halftone::SystemPlanes());
    // Without memory the gray pass alone would show as the method's result.
    if (applied != Applied::kNoMemory) picture.WorkToBits(pool);
    return applied;
}

}  // namespace pipeline
