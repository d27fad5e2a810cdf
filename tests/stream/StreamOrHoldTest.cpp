// Each fact that keeps a render from streaming, alone on a render that streams.
#include <gtest/gtest.h>

#include <functional>

#include "stream/StreamOrHold.h"

namespace {

using stream::Holding;

// Every case starts from this baseline, and the table's first row checks unchanged that it
// streams, so a different result in a later row comes from that row's own change. The fields not
// set here keep the defaults of RenderFacts.
stream::RenderFacts Streamable() {
    stream::RenderFacts facts;
    facts.method = true;
    facts.inputIsFile = true;
    facts.header = {true, 640, 480, true, 0};
    facts.outputIsFile = true;
    facts.format = image::OutputFormat::kBmp;
    return facts;
}

TEST(StreamOrHoldTest, EachFactAloneDecidesHowThePictureIsHeld) {
    struct Case {
        const char* what;
        std::function<void(stream::RenderFacts&)> change;
        Holding holding;
    } const cases[] = {
        {"as it is", [](stream::RenderFacts&) {}, Holding::kStream},
        {"pbm", [](stream::RenderFacts& f) { f.format = image::OutputFormat::kPbm; },
         Holding::kStream},
        {"pgm", [](stream::RenderFacts& f) { f.format = image::OutputFormat::kPgm; },
         Holding::kStream},
        {"ppm", [](stream::RenderFacts& f) { f.format = image::OutputFormat::kPpm; },
         Holding::kStream},
        {"png",
         [](stream::RenderFacts& f) {
             f.format = image::OutputFormat::kPng;
             // PNG is the one format here that needs a second fact: the next row sets the same
             // format without this flag and expects kHeldRows.
             f.coloursKnown = true;
         },
         Holding::kStream},
        {"png of colours not known",
         [](stream::RenderFacts& f) { f.format = image::OutputFormat::kPng; }, Holding::kHeldRows},
        {"standard input", [](stream::RenderFacts& f) { f.inputIsFile = false; },
         Holding::kHeldRows},
        {"header not streamed", [](stream::RenderFacts& f) { f.header.streams = false; },
         Holding::kHeldRows},
        {"no output file", [](stream::RenderFacts& f) { f.outputIsFile = false; },
         Holding::kHeldRows},
        {"no method", [](stream::RenderFacts& f) { f.method = false; }, Holding::kHeldWork},
        {"figures", [](stream::RenderFacts& f) { f.figures = true; }, Holding::kHeldWork},
        {"crop", [](stream::RenderFacts& f) { f.crop = true; }, Holding::kHeldWork},
        // The work image's needs outweigh the input's and the output's.
        {"figures on standard input",
         [](stream::RenderFacts& f) {
             // Alone, figures gives kHeldWork and a missing input file gives kHeldRows. Setting
             // both shows which answer wins when two reasons apply.
             f.figures = true;
             f.inputIsFile = false;
         },
         Holding::kHeldWork},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one row's change from leaking into the next.
        stream::RenderFacts facts = Streamable();
        c.change(facts);
        const stream::HoldingChoice choice = stream::StreamOrHold(facts);
        EXPECT_EQ(choice.holding, c.holding) << c.what;
        // A reason is required for every choice, kStream included, not only when the picture is
        // held.
        EXPECT_FALSE(choice.why.empty()) << c.what;
    }
}

}  // namespace
