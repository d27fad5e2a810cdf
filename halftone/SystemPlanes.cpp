// The error planes' usual source.
#include <cstdlib>

#include "halftone/Halftone.h"

namespace halftone {
namespace {

class CallocPlanes final : public PlaneAllocator {
public:
    void* Allocate(std::size_t count, std::size_t size) override {
        return std::calloc(count, size);
    }
};

}  // namespace

PlaneAllocator& SystemPlanes() {
    static CallocPlanes planes;  // holds no state
    return planes;
}

}  // namespace halftone
