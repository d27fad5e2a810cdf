// Shared by the dialog's display and the command-line renderer, so both give the same bytes.
#include "pipeline/ProcessPicture.h"

#include "pipeline/ToGray.h"

namespace pipeline {

bool ProcessPicture(image::CMyDIB& picture, const ProcessSettings& settings) {
    picture.BitsToWork();
    const std::int32_t width = picture.GetWidth();
    const std::int32_t height = picture.GetHeight();
    if (settings.gray) ToGray(picture.GetWork(), width, height);
    const bool ran = ApplyMethod(settings.code, picture.GetWork(), width, height, settings.levels);
    picture.WorkToBits();
    return ran;
}

}  // namespace pipeline
