// The steps of one display.
#include "pipeline/Display.h"

#include <set>
#include <string_view>

#include "image/MyDIB.h"
#include "pipeline/ProcessPicture.h"
#include "platform/MessageBox.h"

namespace pipeline {
namespace {

constexpr std::int32_t kMargin = 2;

// Passes each distinct message on once for as long as it lives: both loads of a missing file
// report the same text.
class RepeatFilter {
public:
    RepeatFilter()
        : m_next(platform::SetMessageHandler([this](std::string_view text) {
              if (m_shown.emplace(text).second && m_next) m_next(text);
          })) {}
    ~RepeatFilter() { platform::SetMessageHandler(std::move(m_next)); }
    RepeatFilter(const RepeatFilter&) = delete;
    RepeatFilter& operator=(const RepeatFilter&) = delete;

private:
    std::set<std::string, std::less<>> m_shown;
    platform::MessageHandler m_next;
};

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

void ShowDisplay(platform::DrawingSurface& left, platform::DrawingSurface& right,
                 const DisplayRequest& request, const std::string& path) {
    image::CMyDIB unprocessed;
    image::CMyDIB processed;
    {
        RepeatFilter once;
        unprocessed.Load(path);
        processed.Load(path);
    }
    const platform::Rect inner = InnerArea(right.GetClientRect());

    for (const image::CMyDIB* picture : {&unprocessed, &processed}) {
        const image::LoadError& error = picture->GetLastError();
        if (error.kind == image::LoadFailure::kNone) continue;
        left.FillBackground(inner);
        right.FillBackground(inner);
        // An unopenable file has had its message box already.
        if (error.kind != image::LoadFailure::kCannotOpen)
            right.DrawNote(inner, path + ": " + error.message);
        return;
    }

    DrawWhole(left, inner, unprocessed);
    const LevelCounts cut{CutLevelCount(request.levels.bayer), CutLevelCount(request.levels.fs),
                          CutLevelCount(request.levels.sierra)};
    ProcessPicture(processed, {request.code, request.grayscale != 0, cut});
    DrawWhole(right, inner, processed);
}

}  // namespace pipeline
