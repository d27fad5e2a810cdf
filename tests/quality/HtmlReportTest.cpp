// The HTML report: its text, its files, and the page in a real browser (headless Chromium):
// every picture decoded where the page says it put it, 1:1 and zoomed without smoothing, the
// views scrolling together, the table sorting, and not one console message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "image/MyDIB.h"
#include "image/PictureWriter.h"
#include "report/HtmlReport.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TestPictures.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bgr;
using testing_support::WorkImage;

// The path is fixed, so every browser test needs Chromium exactly here; SetUp checks that it
// exists before anything is built.
constexpr const char* kChromium = "/usr/bin/chromium";

// Reads in binary, so comparisons see the exact bytes on disk. A file that cannot be opened gives
// an empty string and no error, so callers notice it only through what they expect of the text.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quenby-report-XXXXXX").string();
        // mkdtemp replaces the six X's inside the string's own buffer, which is why the pattern is
        // a mutable string and is stored in m_path only after the call.
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// A result as a halftone gives it: two colours in an irregular pattern, so that a shift, flip or
// blur shows.
WorkImage TwoColours(Bgr ink, Bgr paper, int width, int height) {
    // The || binds before the ?:, so column 0 is ink in every row and marks the left edge. In row
    // 0 the sums 0, 3, 6, 9, 12, 15, 18 modulo 7 are 0, 3, 6, 2, 5, 1, 4, which puts ink at x = 0,
    // 3 and 5 of each seven pixels.
    return testing_support::Generate(width, height, [&](int x, int y) {
        return (x * 3 + y * 5) % 7 < 3 || x == 0 ? ink : paper;
    });
}

// Writes the picture as Quenby writes its results: PNG, by the picture writer.
void WritePng(const WorkImage& picture, const fs::path& path) {
    // The picture takes a detour through a BMP beside the target, since the picture writer takes a
    // loaded CMyDIB. replace_extension changes its object in place, hence the copy of path.
    const fs::path bmp = fs::path(path).replace_extension(".bmp");
    testing_support::WriteFile(bmp.string(), testing_support::BuildBmp(picture));
    image::CMyDIB loaded;
    // A failed ASSERT leaves only this function, so a caller must wrap the call in
    // ASSERT_NO_FATAL_FAILURE, as SetUp does, to stop as well.
    ASSERT_EQ(1, loaded.Load(bmp.string())) << loaded.GetLastError().message;
    const image::WriteResult written =
        image::WritePicture(loaded, path.string(), image::OutputFormat::kPng);
    ASSERT_EQ(image::WriteFailure::kNone, written.kind) << written.message;
    fs::remove(bmp);
}

// Builds an entry whose psnr, ssim and byte count are the same for every method. Only the
// arguments tell entries apart, so a test that sorts or filters by another figure must set it
// afterwards.
report::ReportEntry Entry(const std::string& method, int code, double eyePsnr, double ms,
                          const std::string& file) {
    report::ReportEntry e;
    e.record.input = "in.bmp";
    e.record.method = method;
    e.record.code = code;
    e.record.valuesPerChannel = 2;
    e.record.figures.psnr = 10;
    e.record.figures.eyePsnr = eyePsnr;
    e.record.figures.ssim = 0.5;
    e.record.ms = ms;
    e.record.output = file;
    e.record.bytes = 1000;
    e.caption = "Caption " + method;
    e.file = file;
    return e;
}

TEST(HtmlReport, PageEscapesTextAndEncodesFileNames) {
    report::ReportOriginal original{"<in>.bmp", "a b#1?.bmp", 10, 4, 3};
    const std::string page = report::ReportPage(original, {Entry("x<y", 2, 20, 1, "d:e&f.bmp")});
    EXPECT_NE(std::string::npos, page.find("<h1>&lt;in&gt;.bmp</h1>"));
    // Each escaped character would change the address: a bare # would start a fragment and a bare
    // ? a query, so the browser would ask for a shorter file name. The colon in the next name
    // would make "d" look like a scheme.
    EXPECT_NE(std::string::npos, page.find("src=\"a%20b%231%3F.bmp\""));
    EXPECT_NE(std::string::npos, page.find("src=\"d%3Ae%26f.bmp\""));
    // The method name also sits in the caption Entry builds, so this covers every place where
    // either is printed.
    EXPECT_EQ(std::string::npos, page.find("x<y"));
    // Nothing from elsewhere: no URL with a scheme or a host.
    EXPECT_EQ(std::string::npos, page.find("://"));
    // An address that starts with two slashes names a host without a scheme, which the search for
    // "://" alone would miss.
    EXPECT_EQ(std::string::npos, page.find("src=\"//"));
}

TEST(HtmlReport, WritesThePageAndBothMetricsFiles) {
    const TempDir dir;
    const std::vector<report::ReportEntry> entries = {Entry("fs", 30, 20, 1, "a.bmp"),
                                                      Entry("sierra", 31, 21, 2, "b.bmp")};
    // WriteReport returns an empty string on success and a message otherwise, so comparing with ""
    // prints the reason when it fails.
    ASSERT_EQ("", report::WriteReport(dir.path().string(), {"in.bmp", "in.bmp", 1, 2, 2}, entries));
    EXPECT_EQ(report::TsvHeader() + report::TsvLine(entries[0].record) +
                  report::TsvLine(entries[1].record),
              ReadText(dir.path() / "metrics.tsv"));
    // The JSON file is one line per entry in the given order with nothing before it, whereas the
    // TSV file starts with a header.
    EXPECT_EQ(report::JsonLine(entries[0].record) + report::JsonLine(entries[1].record),
              ReadText(dir.path() / "metrics.json"));
    EXPECT_EQ(report::ReportPage({"in.bmp", "in.bmp", 1, 2, 2}, entries),
              ReadText(dir.path() / "index.html"));

    // The folder is not created on demand. The message names metrics.tsv, so that is the file
    // whose failure is reported when none of the three can be written.
    const std::string missing = (dir.path() / "none").string();
    EXPECT_EQ(missing + "/metrics.tsv: No such file or directory",
              report::WriteReport(missing, {}, entries));
}

// Several inputs: a section and a table each, a summary of every method's eye_psnr per input
// with its mean, and one tone line per method.
TEST(HtmlReport, SeveralInputsHaveASectionEachAndASummary) {
    // The first input has no sierra result on purpose: the summary must cope with a method that is
    // missing from one input.
    const std::vector<report::ReportSection> sections = {
        {{"a.png", "a.original.png", 1, 4, 3}, {Entry("fs", 30, 20, 1, "a.fs.png")}},
        {{"b.png", "b.original.png", 1, 4, 3},
         {Entry("fs", 30, 30, 1, "b.fs.png"), Entry("sierra", 31, 26, 1, "b.sierra.png")}}};
    const std::string page = report::ReportPage(sections, {{"fs", {}}, {"sierra", {}}});
    // Counts occurrences in the page, moving on one character after each match, so even
    // overlapping matches would count.
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = page.find(text); at != std::string::npos;
             at = page.find(text, at + 1))
            ++n;
        return n;
    };
    // Exactly two means the summary table must not carry this markup. The two polylines come from
    // the two tone columns, which get a line each even though they hold no values.
    EXPECT_EQ(2u, count("<table class=\"figures\""));
    EXPECT_EQ(2u, count("<polyline"));
    // The mean for fs is (20 + 30) / 2 = 25. data-v holds the plain number beside the text rounded
    // to two decimals.
    EXPECT_NE(std::string::npos,
              page.find("<tr><td>fs</td><td class=\"n\" data-v=\"20\">20.00</td><td class=\"n\" "
                        "data-v=\"30\">30.00</td><td class=\"n\" data-v=\"25\">25.00</td></tr>"));
    // A missing result is an empty cell and stays out of the mean: sierra's is 26 / 1 = 26, not 26
    // / 2 = 13.
    EXPECT_NE(std::string::npos, page.find("<tr><td>sierra</td><td></td><td class=\"n\" "
                                           "data-v=\"26\">26.00</td><td class=\"n\" "
                                           "data-v=\"26\">26.00</td></tr>"));
    EXPECT_EQ(std::string::npos, report::ReportPage({sections[0]}, {}).find("Summary"));
    // Every column is explained in a tooltip and in the legend.
    EXPECT_EQ(2u * 14u, count("<th title=\""));
    EXPECT_EQ(14u, count("<dt>"));
}

// status is what std::system returns, a wait status rather than a plain exit code; 0 still means a
// clean exit, and -1 stands until a run has finished.
struct BrowserRun {
    int status = -1;
    std::string out, log;
};

// One headless Chromium run with a fresh profile, its standard output and its log.
BrowserRun RunChromium(const fs::path& dir, const std::string& action, const std::string& url) {
    // The counter lives as long as the process, so two runs in one test, such as Load followed by
    // Screenshot, never share a profile folder.
    static int runs = 0;
    const fs::path profile = dir / ("profile-" + std::to_string(++runs));
    // Both files are overwritten by the next run in the same folder, so their text is read into
    // the BrowserRun before returning.
    const fs::path out = dir / "browser.out", log = dir / "browser.log";
    // The tests lean on several of these flags. A scale factor of 1 and the sRGB profile make
    // screen pixels comparable with picture pixels, hidden scroll bars cover none of them, file
    // access lets a harness page reach into its frame, and the virtual time budget lets 5000 ms of
    // page timers run before the output is taken. The timeout ends a hung browser with a nonzero
    // status.
    std::string command = std::string("timeout 120 ") + kChromium +
                          " --headless --disable-gpu --disable-quic --no-first-run"
                          " --disable-background-networking --disable-component-update"
                          " --disable-sync --enable-logging=stderr --v=0"
                          " --window-size=1200,900 --force-device-scale-factor=1"
                          " --force-color-profile=srgb --hide-scrollbars"
                          " --allow-file-access-from-files --virtual-time-budget=5000"
                          " --user-data-dir='" +
                          profile.string() + "' ";
    if (geteuid() == 0) command += "--no-sandbox ";  // Chromium refuses root without it
    // The single quotes protect the paths and the address from the shell, so none of them may
    // contain a single quote. action goes in as it is, and a caller must quote any path inside it,
    // as Screenshot does.
    command += action + " '" + url + "' >'" + out.string() + "' 2>'" + log.string() + "'";
    BrowserRun run;
    run.status = std::system(command.c_str());
    run.out = ReadText(out);
    run.log = ReadText(log);
    return run;
}

// Every message a page writes to the console, errors and refused loads included.
std::vector<std::string> ConsoleLines(const std::string& log) {
    // The browser's log also holds messages of its own, so only lines with a console or
    // uncaught-error mark are kept. Tests compare the result with an empty vector, which prints
    // the offending lines on failure.
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(":CONSOLE") != std::string::npos ||
            line.find("Uncaught") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// A picture's place on the page in pixels; the corner may be negative, the size may not.
struct Rect {
    int x, y, width, height;
};

std::vector<Rect> PictureRects(const std::string& dom) {
    std::vector<Rect> rects;
    // Reads the places the page's script wrote into the dumped DOM. The matches come in document
    // order, and ExpectPicturesShown relies on that to pair rectangle i with picture i.
    const std::regex pattern("data-rect=\"(-?\\d+),(-?\\d+),(\\d+),(\\d+)\"");
    for (std::sregex_iterator it(dom.begin(), dom.end(), pattern), end; it != end; ++it)
        rects.push_back(
            {std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
    return rects;
}

// Writes a small report of one original and two results into a fresh folder for each test. Tests
// that need more entries change entries_ and write the report again over the first one.
class ReportInBrowser : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so a missing browser gives this
        // one message instead of a string of failed runs.
        ASSERT_TRUE(fs::exists(kChromium)) << kChromium << " is missing: apt-get install chromium";
        // The original has thousands of colours (8-bit RGB in the file), the results two each
        // (a palette).
        pictures_ = {testing_support::Awkward(150, 130),
                     TwoColours({30, 160, 20}, {250, 250, 250}, 150, 130),
                     TwoColours({190, 40, 40}, {220, 240, 250}, 150, 130)};
        // The names follow the order of pictures_, and the last two must match the files named in
        // entries_.
        const char* names[] = {"in.png", "fs.png", "sierra.png"};
        for (std::size_t i = 0; i < pictures_.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(WritePng(pictures_[i], dir_.path() / names[i]));
        // The two figures rank the methods in opposite ways: sierra has the higher eye_psnr (25
        // against 20) but the lower time (3 against 9), so sorting by the wrong column shows.
        entries_ = {Entry("fs", 30, 20, 9, "fs.png"), Entry("sierra", 31, 25, 3, "sierra.png")};
        ASSERT_EQ("", report::WriteReport(dir_.path().string(), {"in.png", "in.png", 1, 150, 130},
                                          entries_));
    }

    std::string PageUrl(const std::string& fragment = "") const {
        return "file://" + (dir_.path() / "index.html").string() + fragment;
    }

    // Loads the page, checks it decoded every picture without a console message, and returns
    // where it put them.
    std::vector<Rect> Load(const std::string& fragment) {
        const BrowserRun run = RunChromium(dir_.path(), "--dump-dom", PageUrl(fragment));
        EXPECT_EQ(0, run.status) << run.log;
        // Three pictures are the original and the two results from SetUp, so this helper fits only
        // the report as SetUp wrote it. The checks do not stop the test, and after a failure the
        // returned list may be empty.
        EXPECT_NE(std::string::npos, run.out.find("data-loaded=\"3/3\"")) << run.out;
        EXPECT_EQ(std::vector<std::string>(), ConsoleLines(run.log));
        return PictureRects(run.out);
    }

    WorkImage Screenshot(const std::string& fragment) {
        const fs::path shot = dir_.path() / "shot.png";
        // Without this, a run that wrote no picture could pass on the one left by an earlier run.
        fs::remove(shot);
        const BrowserRun run =
            RunChromium(dir_.path(), "--screenshot='" + shot.string() + "'", PageUrl(fragment));
        EXPECT_EQ(0, run.status) << run.log;
        EXPECT_EQ(std::vector<std::string>(), ConsoleLines(run.log));
        image::CMyDIB picture;
        EXPECT_EQ(1, picture.Load(shot.string())) << picture.GetLastError().message;
        // The work buffer has to be filled before GetWork is read below.
        picture.BitsToWork();
        WorkImage shown;
        shown.width = picture.GetWidth();
        shown.height = picture.GetHeight();
        // With no work buffer the bytes stay empty, and ExpectPicturesShown stops on that before
        // it indexes them. The size is computed in size_t, at three bytes a pixel without row
        // padding.
        if (picture.GetWork() != nullptr)
            shown.bytes.assign(picture.GetWork(),
                               picture.GetWork() + 3 * static_cast<std::size_t>(shown.width) *
                                                       static_cast<std::size_t>(shown.height));
        return shown;
    }

    // Every screen pixel of each view shows its picture's pixel at the zoom, exactly.
    void ExpectPicturesShown(const WorkImage& shot, const std::vector<Rect>& rects, int zoom) {
        // The counts must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(pictures_.size(), rects.size());
        ASSERT_FALSE(shot.bytes.empty());
        const int width = shot.width;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            SCOPED_TRACE("picture " + std::to_string(i));
            const Rect& r = rects[i];
            // At zoom 2 this demands 300 by 260 pixels, so a picture cut off or scaled down to fit
            // its tile fails here.
            ASSERT_EQ(150 * zoom, r.width);  // the tiles hold more than 300 px
            ASSERT_EQ(130 * zoom, r.height);
            // The right and bottom edges must lie inside the screenshot, because the pixel loop
            // below reads its buffer without bounds checks.
            ASSERT_LE(r.x + r.width, width);
            ASSERT_LE(r.y + r.height, shot.height);
            int wrong = 0;
            for (int y = 0; y < r.height; ++y)
                for (int x = 0; x < r.width; ++x) {
                    // Rows follow each other without padding, so a pixel starts at 3 * (row *
                    // width + column). The bytes are blue, green, red, and the message prints them
                    // in reverse to read as red, green, blue.
                    const std::uint8_t* p =
                        shot.bytes.data() +
                        3 * (static_cast<std::size_t>(r.y + y) * width + r.x + x);
                    // Integer division maps a block of zoom by zoom screen pixels to one picture
                    // pixel: at zoom 2, columns 0 and 1 both expect picture column 0. Any
                    // smoothing would blend neighbours inside a block and fail.
                    const Bgr want = pictures_[i].At(x / zoom, y / zoom);
                    // The right side of && runs only on a mismatch, so wrong counts them all while
                    // only the first three are printed in detail.
                    if (Bgr{p[0], p[1], p[2]} != want && ++wrong <= 3)
                        ADD_FAILURE() << "at " << x << "," << y << " screen " << int(p[2]) << ","
                                      << int(p[1]) << "," << int(p[0]) << " picture " << int(want.r)
                                      << "," << int(want.g) << "," << int(want.b);
                }
            EXPECT_EQ(0, wrong);
        }
    }

    // gtest makes a new fixture object for each test, so the pages, pictures and browser profiles
    // go with it.
    TempDir dir_;
    // The original comes first, then the results in the order of entries_, which is also the order
    // of the views on the page.
    std::vector<WorkImage> pictures_;
    // Entry i as SetUp makes it belongs to pictures_[i + 1].
    std::vector<report::ReportEntry> entries_;
};

TEST_F(ReportInBrowser, ShowsEveryPictureOneToOneSideBySide) {
    const std::vector<Rect> rects = Load("#zoom=1");
    // Fatal, since the lines below index three rectangles.
    ASSERT_EQ(3u, rects.size());
    // Side by side: one row, left to right in the order given.
    EXPECT_EQ(rects[0].y, rects[1].y);
    EXPECT_EQ(rects[1].y, rects[2].y);
    // The comparison is strict, so neighbouring pictures need a gap and may not even touch.
    EXPECT_LT(rects[0].x + rects[0].width, rects[1].x);
    EXPECT_LT(rects[1].x + rects[1].width, rects[2].x);
    // The screenshot comes from a second browser run. The rectangles of the first apply to it only
    // because both use the same window size and the same fragment.
    ExpectPicturesShown(Screenshot("#zoom=1"), rects, 1);
}

TEST_F(ReportInBrowser, ZoomsWithoutSmoothing) {
    const std::vector<Rect> rects = Load("#zoom=2");
    ExpectPicturesShown(Screenshot("#zoom=2"), rects, 2);
}

// A page of the test's own loads the report in a frame, works its controls (zoom, scrolling,
// sorting by header and by the bar, the filter by kind, the four views, compare, pin) and writes
// what it saw into its own body, which --dump-dom prints.
TEST_F(ReportInBrowser, EveryControlWorks) {
    // Each step appends a short record to seen, and the last one joins them with "|", so an
    // exception on the way leaves "pending" in the output. The nested timers give the report time
    // to react and add up to 400 + 300 + 100 + 800 = 1600 ms, which must stay below the virtual
    // time budget in RunChromium. The header indexes 7, 11 and 0 and the sort value "8-" depend on
    // the column order of the figures table.
    const char* harness = R"html(<!DOCTYPE html>
<meta charset="utf-8"><body><iframe id="f" src="index.html" width="1150" height="850"></iframe>
<pre id="out">pending</pre><script>
const out = document.getElementById("out");
document.getElementById("f").addEventListener("load", () => {
  const d = document.getElementById("f").contentDocument;
  const seen = [];
  const views = Array.from(d.querySelectorAll(".view"));
  d.querySelector('.bar button[data-zoom="8"]').click();
  seen.push("widths " + views.map((v) => v.querySelector("img").width).join(","));
  seen.push("pressed " + Array.from(d.querySelectorAll(".bar button[data-zoom]"))
      .map((b) => b.getAttribute("aria-pressed")).join(","));
  const change = (id, value) => {
    const control = d.getElementById(id);
    if (control.type === "checkbox") control.checked = value; else control.value = value;
    control.dispatchEvent(new Event("change"));
  };
  const shown = (selector) => Array.from(d.querySelectorAll(selector))
      .filter((e) => !e.hidden).map((e) => e.querySelector("img.main") ? e.querySelector("img.main").alt
                                                                         : e.cells[0].textContent).join(",");
  setTimeout(() => {
    // Headless Chromium draws no frame here, so the scroll event a frame would bring comes by hand.
    views[1].scrollLeft = 137;
    views[1].scrollTop = 61;
    views[1].dispatchEvent(new Event("scroll"));
    setTimeout(() => {
      seen.push("scroll " + views.map((v) => v.scrollLeft + ":" + v.scrollTop).join(","));
      const heads = Array.from(d.querySelectorAll("#figures th button"));
      const order = () => Array.from(d.querySelectorAll("#figures tbody tr"))
          .map((r) => r.cells[0].textContent).join(",");
      for (const [name, column] of [["eye_psnr", 7], ["ms", 11], ["method", 0]]) {
        heads[column].click();
        seen.push(name + " up " + order() + " tiles " + shown(".tiles .tile"));
        heads[column].click();
        seen.push(name + " down " + order());
      }
      change("sort", "8-");  // ssim, highest first
      seen.push("sort ssim " + shown(".tiles .tile"));
      for (const kind of ["bw", "few", "many", "all"]) {
        change("kind", kind);
        seen.push(kind + " " + shown(".tiles .tile") + "/" + shown("#figures tbody tr") + "/" +
                  d.querySelectorAll("svg polyline:not([hidden])").length);
      }
      const main = views[1].querySelector("img.main"), ref = views[1].querySelector("img.ref");
      change("view", "far");
      seen.push("far " + main.style.filter + " ref " + ref.hidden);
      change("view", "diff");
      seen.push("diff " + d.defaultView.getComputedStyle(main).mixBlendMode + " ref " + ref.hidden +
                " " + ref.getAttribute("src") + " " + ref.style.filter);
      change("view", "far-diff");
      seen.push("far-diff " + d.defaultView.getComputedStyle(views[1]).filter + " " + ref.style.filter);
      change("view", "result");
      d.querySelector('.bar button[data-zoom="fit"]').click();
      seen.push("fit " + views.map((v) => v.querySelector("img.main").width + "x" + v.clientHeight).join(","));
      d.querySelector('.bar button[data-zoom="0.25"]').click();
      seen.push("quarter " + main.width + " " + main.className);
      const box = d.querySelector(".compare");
      box.open = true;
      box.querySelector("select.b").value = "fs.png";
      box.querySelector("select.b").dispatchEvent(new Event("input"));
      setTimeout(() => {
        const over = box.querySelector("img.over"), under = box.querySelector("img.under");
        seen.push("compare " + under.getAttribute("src") + " " + over.getAttribute("src") + " " +
                  over.style.clipPath + " " + over.width);
        const mode = box.querySelector("select.mode");
        mode.value = "blink";
        mode.dispatchEvent(new Event("input"));
        const before = over.style.visibility;
        setTimeout(() => {
          seen.push("blink " + before + " then " + over.style.visibility + " swipe hidden " +
                    box.querySelector("input.swipe").hidden);
          change("pin", false);
          seen.push("pin " + d.body.classList.contains("pin"));
          out.textContent = seen.join("|");
        }, 800);
      }, 100);
    }, 300);
  }, 400);
});
</script>)html";
    // The page goes beside index.html because its frame names the report by a relative address.
    // strlen leaves the closing zero byte out of the file.
    testing_support::WriteFile((dir_.path() / "harness.html").string(),
                               std::vector<std::uint8_t>(harness, harness + std::strlen(harness)));
    // A third result that reuses the original's file, so the page gets a fourth view without
    // another picture being written. Its eye_psnr of 22 and time of 5 lie between those of the
    // other two.
    entries_.push_back(Entry("bayer", 2, 22, 5, "in.png"));
    // The colour counts spread the entries over the kind filter: fs with 2 colours on a gray
    // reference is expected under bw, bayer with 40 under few and sierra with 300 under many.
    entries_[0].record.figures.colours = 2;
    entries_[0].record.figures.reference = quality::Reference::kGray;
    entries_[1].record.figures.colours = 300;
    entries_[2].record.figures.colours = 40;
    // Only bayer leaves the shared ssim of 0.5. The tie between the others shows that sorting
    // keeps the order it found: sierra stays before fs, as the preceding descending sort by method
    // left them.
    entries_[2].record.figures.ssim = 0.9;
    const std::vector<report::ToneColumn> tone = {{"fs", {}}, {"sierra", {}}, {"bayer", {}}};
    // Has to follow the changes to entries_, since the page is built from their values at this
    // moment.
    ASSERT_EQ("", report::WriteReport(dir_.path().string(),
                                      {{{"in.png", "in.png", 1, 150, 130}, entries_}}, tone));
    const BrowserRun run =
        RunChromium(dir_.path(), "--dump-dom", "file://" + (dir_.path() / "harness.html").string());
    EXPECT_EQ(std::vector<std::string>(), ConsoleLines(run.log));
    // Some of the numbers follow from the 150 by 130 pictures: 150 * 8 = 1200 at zoom 8, twice the
    // size at fit, and 150 * 0.25 = 37.5, shown as 38, at a quarter. Only the second view was
    // scrolled, yet all four report 137:61. An ascending sort by eye_psnr gives 20, 22, 25, which
    // is fs, bayer, sierra.
    EXPECT_NE(std::string::npos,
              run.out.find(
                  "widths 1200,1200,1200,1200|pressed false,false,false,false,false,false,true|"
                  "scroll 137:61,137:61,137:61,137:61|"
                  "eye_psnr up fs,bayer,sierra tiles fs,bayer,sierra|eye_psnr down sierra,bayer,fs|"
                  "ms up sierra,bayer,fs tiles sierra,bayer,fs|ms down fs,bayer,sierra|"
                  "method up bayer,fs,sierra tiles bayer,fs,sierra|method down sierra,fs,bayer|"
                  "sort ssim bayer,sierra,fs|"
                  "bw fs/fs/1|few bayer/bayer/1|many sierra/sierra/1|all "
                  "bayer,sierra,fs/bayer,sierra,fs/3|"
                  "far blur(12px) ref true|"
                  "diff difference ref false in.png url(\"#mean\")|"
                  "far-diff brightness(4) url(\"#mean\") blur(12px)|"
                  "fit 300x260,300x260,300x260,300x260|quarter 38 main smooth|"
                  "compare in.png fs.png inset(0px 0px 0px 50%) 38|"
                  "blink visible then hidden swipe hidden true|pin false"))
        << run.out;
}

// A zoom asked for in the address shows the middle of every picture, each view alike.
TEST_F(ReportInBrowser, AZoomAtLoadShowsTheMiddle) {
    // Turns each view's scroll position back into picture pixels: the middle of the visible part
    // divided by the zoom. The wait after load leaves time for the page's own scrolling, and
    // rounding absorbs odd view sizes.
    const char* harness = R"html(<!DOCTYPE html>
<meta charset="utf-8"><body><iframe id="f" src="index.html#zoom=8" width="1150" height="850"></iframe>
<pre id="out">pending</pre><script>
const frame = document.getElementById("f");
frame.addEventListener("load", () => setTimeout(() => {
  const views = Array.from(frame.contentDocument.querySelectorAll(".view"));
  document.getElementById("out").textContent = "middle " + views.map((v) =>
      Math.round((v.scrollLeft + v.clientWidth / 2) / 8) + ":" +
      Math.round((v.scrollTop + v.clientHeight / 2) / 8)).join(",");
}, 300));
</script>)html";
    testing_support::WriteFile((dir_.path() / "harness.html").string(),
                               std::vector<std::uint8_t>(harness, harness + std::strlen(harness)));
    const BrowserRun run =
        RunChromium(dir_.path(), "--dump-dom", "file://" + (dir_.path() / "harness.html").string());
    EXPECT_EQ(std::vector<std::string>(), ConsoleLines(run.log));
    // The middle of 150 by 130 is 75:65. A view 300 px wide, for instance, would have to stand at
    // scrollLeft 450, since (450 + 150) / 8 = 75.
    EXPECT_NE(std::string::npos, run.out.find("middle 75:65,75:65,75:65")) << run.out;
}

// The page fits windows 800 and 1400 px wide without a horizontal scroll bar: two sections, the
// summary and the tone plot, at Fit and at 8× with the compare panel open. Whatever is wider
// scrolls in a box of its own.
TEST_F(ReportInBrowser, FitsTheWindowWithoutScrollingSideways) {
    // Each frame measures itself twice, and whichever finishes last writes the text once left
    // reaches 0. The lines are sorted, so the result does not depend on which frame loads first.
    const char* harness = R"html(<!DOCTYPE html>
<meta charset="utf-8"><body><iframe src="index.html" width="800" height="700"></iframe>
<iframe src="index.html" width="1400" height="700"></iframe><pre id="out">pending</pre><script>
const lines = [];
const frames = Array.from(document.querySelectorAll("iframe"));
const measure = (w, state) => lines.push(w.innerWidth + " " + state + " " +
                                         w.document.scrollingElement.scrollWidth);
let left = frames.length;
for (const frame of frames)
  frame.addEventListener("load", () => {
    const w = frame.contentWindow, d = w.document;
    setTimeout(() => {
      measure(w, "fit");
      d.querySelector('.bar button[data-zoom="8"]').click();
      for (const box of d.querySelectorAll(".compare")) box.open = true;
      setTimeout(() => {
        measure(w, "zoom8");
        if (--left === 0) document.getElementById("out").textContent = lines.sort().join("|");
      }, 200);
    }, 300);
  });
</script>)html";
    testing_support::WriteFile((dir_.path() / "harness.html").string(),
                               std::vector<std::uint8_t>(harness, harness + std::strlen(harness)));
    // The second section repeats the same pictures under a long input name and long captions, the
    // texts most likely to push the page wider than its window.
    std::vector<report::ReportEntry> second = entries_;
    for (report::ReportEntry& e : second) {
        e.record.input = "a-picture-with-a-long-name-from-the-camera.png";
        e.caption = "Floyd-Steinberg per channel, 64 levels per channel";
    }
    const std::vector<report::ToneColumn> tone = {{"fs", {}}, {"sierra", {}}};
    ASSERT_EQ("", report::WriteReport(dir_.path().string(),
                                      {{{"in.png", "in.png", 1, 150, 130}, entries_},
                                       {{second[0].record.input, "in.png", 1, 150, 130}, second}},
                                      tone));
    const BrowserRun run =
        RunChromium(dir_.path(), "--dump-dom", "file://" + (dir_.path() / "harness.html").string());
    EXPECT_EQ(std::vector<std::string>(), ConsoleLines(run.log));
    const std::size_t start = run.out.find("<pre id=\"out\">");
    // When the element is absent, find returns npos, and the min turns that into an empty rest
    // instead of an exception from substr.
    const std::string out = run.out.substr(std::min(start, run.out.size()));
    // A line such as "800 fit 800" gives the window width, the state and the width of the content.
    const std::regex line("(\\d+) (fit|zoom8) (\\d+)");
    int seen = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
        SCOPED_TRACE((*it)[0].str());
        EXPECT_LE(std::stoi((*it)[3]), std::stoi((*it)[1]));  // scrollWidth within innerWidth
        ++seen;
    }
    // Two frames in two states make four lines. Without this count, a page that never got past
    // "pending" would pass, because the loop would check nothing.
    EXPECT_EQ(4, seen) << out;
}

}  // namespace
