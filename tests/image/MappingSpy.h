// Stands in front of mmap for this test program, so that a test can make the system refuse one
// of the large blocks a picture takes.
#pragma once

namespace mapping_spy {

// Counts the anonymous mappings of picture-sized blocks while it lives, and refuses one.
class Refusal {
public:
    // index: which mapping (from 0) fails with ENOMEM; -1 for none.
    explicit Refusal(int index);
    ~Refusal();
    Refusal(const Refusal&) = delete;
    Refusal& operator=(const Refusal&) = delete;

    // The mappings asked for so far, the refused one among them.
    int Mappings() const;
};

}  // namespace mapping_spy
