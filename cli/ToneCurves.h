// The tone responses of the methods of a run, for --tone-curve, the sheet and the report.
#pragma once

#include <vector>

#include "cli/MethodList.h"
#include "parallel/ThreadPool.h"
#include "report/ToneTable.h"

namespace cli {

// One column per choice, in their order, named as the choice's figures are; a method that had
// no memory is left out. std::bad_alloc when not even the patches can be had.
std::vector<report::ToneColumn> ToneColumns(const std::vector<MethodChoice>& choices,
                                            parallel::ThreadPool* pool);

}  // namespace cli
