// Error-plane memory for tests: counts the requests and refuses the one asked for.
#pragma once

#include <cstdlib>

#include "halftone/Halftone.h"

namespace testing_support {

class CountingPlanes final : public halftone::PlaneAllocator {
public:
    // Request number refuse (from 1) gets null, and so does every later one; 0 refuses none.
    explicit CountingPlanes(int refuse = 0) : m_refuse(refuse) {}

    void* Allocate(std::size_t count, std::size_t size) override {
        ++m_requests;
        if (m_refuse != 0 && m_requests >= m_refuse) return nullptr;
        return std::calloc(count, size);
    }

    int Requests() const { return m_requests; }

private:
    int m_refuse;
    int m_requests = 0;
};

}  // namespace testing_support
