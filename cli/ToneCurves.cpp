// Each choice with its own level count, as its render runs it.
#include "cli/ToneCurves.h"

namespace cli {

std::vector<report::ToneColumn> ToneColumns(const std::vector<MethodChoice>& choices,
                                            parallel::ThreadPool* pool) {
    std::vector<report::ToneColumn> columns;
    for (const MethodChoice& choice : choices) {
        if (auto response =
                quality::MeasureToneResponse(choice.method->code, choice.levelCount, pool))
            columns.push_back({ChoiceName(choice), *response});
    }
    return columns;
}

}  // namespace cli
