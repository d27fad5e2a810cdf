// The processing half of one display: from a loaded picture's stored rows to processed rows.
#pragma once

#include "image/MyDIB.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/RenderSpec.h"

namespace pipeline {

// BitsToWork, the gray pass when asked, the method, WorkToBits, the whole picture at once (error
// planes from planes). The picture must be loaded. When the method has no memory, the picture's
// rows are as they were before.
Applied ProcessPicture(image::CMyDIB& picture, const RenderSpec& renderSpec,
                       halftone::PlaneAllocator& planes = halftone::SystemPlanes());

}  // namespace pipeline
