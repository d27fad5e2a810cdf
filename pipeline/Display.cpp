// The steps of one display.
#include "pipeline/Display.h"

#include "image/MyDIB.h"

namespace pipeline {
namespace {

constexpr std::int32_t kMargin = 2;

platform::Rect InnerArea(const platform::Rect& client) {
    return {kMargin, kMargin, client.width - 2 * kMargin, client.height - 2 * kMargin};
}

platform::BottomUpPicture Rows(const image::CMyDIB& picture) {
    return {picture.GetBits(), picture.GetWidth(), picture.GetHeight(), picture.GetStride()};
}

// The whole picture stretched to the inner area; a picture without pixels leaves it cleared.
void DrawWhole(platform::DrawingSurface& surface, const platform::Rect& inner,
               const image::CMyDIB& picture) {
    if (picture.GetWidth() == 0 || picture.GetHeight() == 0) return surface.FillBackground(inner);
    surface.StretchPicture(inner, {0, 0, picture.GetWidth(), picture.GetHeight()}, Rows(picture));
}

}  // namespace

std::int32_t CutLevelCount(std::int32_t count) {
    if (count > kMaxLevelCount) return kMaxLevelCount - 1;
    if (count < kMinLevelCount) return kMinLevelCount;
    return count;
}

RenderSpec DisplayedRender(const RenderSpec& spec) {
    RenderSpec cut = spec;
    cut.levelCount = CutLevelCount(spec.levelCount);
    return cut;
}

void ShowDisplay(platform::DrawingSurface& left, platform::DrawingSurface& right,
                 const RenderSpec& spec, const MessageSink& show, const std::string& path,
                 halftone::PlaneAllocator& planes) {
    const platform::Rect inner = InnerArea(right.GetClientRect());
    image::CMyDIB unprocessed;
    image::CMyDIB processed;
    for (image::CMyDIB* picture : {&unprocessed, &processed}) {
        if (picture->Load(path)) continue;
        left.FillBackground(inner);
        right.FillBackground(inner);
        const image::LoadError& error = picture->GetLastError();
        if (error.kind == image::LoadFailure::kCannotOpen)
            show(image::UnableToOpenText(path));
        else
            right.DrawNote(inner, path + ": " + error.message);
        return;
    }

    DrawWhole(left, inner, unprocessed);
    if (ProcessPicture(processed, DisplayedRender(spec), planes) == Applied::kNoMemory) {
        show(NoMemoryMessage(spec.method ? spec.method->caption : "this method",
                             processed.GetWidth(), processed.GetHeight()));
        return right.FillBackground(inner);
    }
    DrawWhole(right, inner, processed);
}

}  // namespace pipeline
