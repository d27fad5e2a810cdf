// The page is one string: the style sheet and the script are constants below, the tiles and the
// table rows are written from the entries.
#include "report/HtmlReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

#include "platform/File.h"
#include "platform/ReplaceFile.h"
#include "quality/Reference.h"
#include "text/Utf8.h"

namespace report {
namespace {

// Turns the records of a run into a table, a JSON text and one HTML page, and writes the three
// into one folder. The WriteReport overloads narrow down to the one that takes an open folder and
// a list of sections; it builds all three texts in memory, then writes them in turn and returns an
// error text, empty on success. ReportPage joins one Section per input, a Summary when there are
// several inputs and a TonePlot when there are curves. Markup, style sheet and script meet only
// through ids, classes and data- attributes, so a name changed in one must be changed in the
// others.
constexpr const char* kStyle = R"css(
:root { color-scheme: light; font: 14px/1.4 sans-serif; color: #222; background: #f3f3f3;
  --view: clamp(160px, calc((100vw - 130px) / 3), 440px); }
body { margin: 0 16px 16px; }
h1 { font-size: 18px; margin: 8px 0 4px; overflow-wrap: anywhere; }
h2 { font-size: 16px; margin: 16px 0 2px; overflow-wrap: anywhere; }
p.size { margin: 0 0 8px; color: #555; }
.bar { position: sticky; top: 0; z-index: 2; background: #f3f3f3; padding: 6px 0;
  border-bottom: 1px solid #ccc; display: flex; flex-wrap: wrap; gap: 4px 14px; align-items: center; }
.bar label, .bar span.group { white-space: nowrap; }
.bar button, .bar select { font: inherit; padding: 1px 6px; }
.bar button[aria-pressed="true"] { background: #333; color: #fff; }
.stage { display: flex; gap: 12px; align-items: flex-start; margin: 8px 0 12px; }
.pinned { flex: none; }
body.pin .pinned { position: sticky; top: var(--bar, 44px); z-index: 1; }
.tiles { display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-start; flex: 1; }
.tile { margin: 0; padding: 6px; background: #fff; border: 1px solid #ccc; }
.tile[hidden], tr[hidden], polyline[hidden] { display: none; }
.view { overflow: auto; width: var(--view); height: var(--view); position: relative;
  isolation: isolate; background: #888; }
.view img { display: block; image-rendering: crisp-edges; image-rendering: pixelated; }
.view img.smooth { image-rendering: auto; }
.view img.ref { position: absolute; left: 0; top: 0; }
.view img.main { position: relative; }
body.diff .view img.main { mix-blend-mode: difference; }
body.far-diff .view { filter: brightness(4); }
figcaption { width: var(--view); margin-top: 4px; font-size: 12px; overflow-wrap: anywhere; }
figcaption .method { font-weight: bold; }
figcaption .figs { font-variant-numeric: tabular-nums; }
.compare { margin: 0 0 12px; }
.compare .cview { position: relative; overflow: auto; width: min(100%, 960px); height: min(70vh, 640px);
  background: #888; }
.compare .cview img { position: absolute; left: 0; top: 0; image-rendering: crisp-edges;
  image-rendering: pixelated; }
.compare .cview img.smooth { image-rendering: auto; }
table { border-collapse: collapse; background: #fff; font-size: 13px; margin-bottom: 8px; }
.wide { max-width: 100%; overflow-x: auto; }
.wide th, .wide td { white-space: nowrap; }
th, td { border: 1px solid #ccc; padding: 2px 8px; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
th button { font: inherit; font-weight: bold; border: 0; background: none; cursor: pointer; }
th[aria-sort="ascending"] button::after { content: " \25B2"; }
th[aria-sort="descending"] button::after { content: " \25BC"; }
dl.legend { display: grid; grid-template-columns: max-content 1fr; gap: 2px 12px; font-size: 13px;
  max-width: 900px; }
dl.legend dt { font-weight: bold; }
dl.legend dd { margin: 0; }
.tone svg { background: #fff; border: 1px solid #ccc; max-width: 100%; height: auto; }
.tone ul { columns: 4 12em; font-size: 12px; padding-left: 0; list-style: none; }
.tone li span { display: inline-block; width: 18px; height: 3px; vertical-align: middle; margin-right: 4px; }
)css";

// Everything on the page hangs on two variables, zoom and view: a control sets one and calls
// showAll, which sizes and filters the pictures from their data-w and data-h. showAll reads
// compares, a const set further down, so its first call has to stay below that declaration. The
// load handler runs it once more, then leaves each picture's visible rectangle in data-rect and
// the decoded count in data-loaded on the body. The text must not contain a closing script tag,
// which would end the element early.
constexpr const char* kScript = R"js(
"use strict";
(() => {
  const body = document.body;
  const views = Array.from(document.querySelectorAll(".tile .view"));
  const images = views.map((view) => view.querySelector("img.main"));
  const refs = views.map((view) => view.querySelector("img.ref"));
  const zoomButtons = Array.from(document.querySelectorAll(".bar button[data-zoom]"));
  const bar = document.querySelector(".bar");
  let zoom = "fit";
  let view = "result";

  // The scale of a picture in a box: the zoom, or for Fit the whole picture, in whole factors
  // when it is smaller than the box.
  function scaleOf(w, h, box) {
    if (zoom !== "fit") return Number(zoom);
    const s = Math.min(box.clientWidth / w, box.clientHeight / h);
    return s >= 1 ? Math.floor(s) : s;
  }
  // The Gaussian of the figures, 1.5 picture pixels, at the scale shown.
  const blur = (s) => "blur(" + (1.5 * s).toFixed(3) + "px)";
  function place(image, s) {
    image.width = Math.max(1, Math.round(Number(image.dataset.w) * s));
    image.height = Math.max(1, Math.round(Number(image.dataset.h) * s));
    image.classList.toggle("smooth", s < 1);
  }
  function showAll() {
    // The point at the centre of the first view stays there; the first showing centres the
    // pictures, so that a zoom asked for at load shows the middle, not the top left corner.
    const first = views[0];
    const old = first ? Number(first.dataset.scale || 0) : 0;
    const cx = !first ? 0 : old > 0 ? (first.scrollLeft + first.clientWidth / 2) / old
                                    : Number(images[0].dataset.w) / 2;
    const cy = !first ? 0 : old > 0 ? (first.scrollTop + first.clientHeight / 2) / old
                                    : Number(images[0].dataset.h) / 2;
    views.forEach((v, i) => {
      const image = images[i], ref = refs[i];
      v.style.height = "";
      const s = scaleOf(Number(image.dataset.w), Number(image.dataset.h), v);
      v.dataset.scale = String(s);
      place(image, s);
      // Fit shows the whole picture: no empty band under a wide one.
      if (zoom === "fit") v.style.height = Math.min(v.clientHeight, image.height) + "px";
      const far = view === "far" || view === "far-diff";
      const diff = (view === "diff" || view === "far-diff") && ref !== null;
      image.style.filter = far ? blur(s) : "";
      if (ref !== null) {
        if (diff && !ref.getAttribute("src")) ref.src = ref.dataset.src;
        ref.hidden = !diff;
        place(ref, s);
        ref.style.filter = (ref.dataset.gray === "1" ? "url(#mean) " : "") + (far ? blur(s) : "");
      }
    });
    body.classList.toggle("diff", view === "diff" || view === "far-diff");
    body.classList.toggle("far-diff", view === "far-diff");
    for (const v of views) {
      const s = Number(v.dataset.scale);
      v.scrollLeft = cx * s - v.clientWidth / 2;
      v.scrollTop = cy * s - v.clientHeight / 2;
    }
    for (const button of zoomButtons)
      button.setAttribute("aria-pressed", String(button.dataset.zoom === zoom));
    for (const c of compares) c.show();
  }
  for (const button of zoomButtons)
    button.addEventListener("click", () => { zoom = button.dataset.zoom; showAll(); });
  document.getElementById("view").addEventListener("change", (e) => { view = e.target.value; showAll(); });
  document.getElementById("pin").addEventListener("change", (e) => body.classList.toggle("pin", e.target.checked));
  const asked = /^#zoom=(fit|0\.25|0\.5|1|2|4|8)$/.exec(location.hash);
  if (asked) zoom = asked[1];

  // The view the user scrolls leads, the others follow. A view leads from the user's first touch,
  // wheel or key on it, or from its first scroll when none leads, until it has been still for a
  // moment; the others' own scroll events, caused by following, change nothing.
  let leader = null;
  let release = 0;
  const lead = (v) => {
    leader = v;
    clearTimeout(release);
    release = setTimeout(() => { leader = null; }, 150);
  };
  for (const v of views) {
    for (const type of ["wheel", "pointerdown", "touchstart", "keydown"])
      v.addEventListener(type, () => lead(v), { passive: true });
    v.addEventListener("scroll", () => {
      if (leader !== null && leader !== v) return;
      lead(v);
      const s = Number(v.dataset.scale);
      for (const other of views) {
        if (other === v) continue;
        const t = Number(other.dataset.scale) / s;
        other.scrollLeft = v.scrollLeft * t;
        other.scrollTop = v.scrollTop * t;
      }
    }, { passive: true });
  }

  // The kind of a result by its colour count.
  const kindOf = (colours) => colours <= 2 ? "bw" : colours <= 256 ? "few" : "many";
  function filter(kind) {
    for (const element of document.querySelectorAll("[data-colours]"))
      element.toggleAttribute("hidden", kind !== "all" && kindOf(Number(element.dataset.colours)) !== kind);
  }
  document.getElementById("kind").addEventListener("change", (e) => filter(e.target.value));

  // Sorting by a column sorts every section's table and its tiles alike: numbers by data-v
  // (Infinity included), text by its words.
  const tables = Array.from(document.querySelectorAll("table.figures"));
  function sortBy(column, ascending) {
    for (const table of tables) {
      const heads = Array.from(table.tHead.rows[0].cells);
      for (const other of heads) other.removeAttribute("aria-sort");
      heads[column].setAttribute("aria-sort", ascending ? "ascending" : "descending");
      const key = (row) => {
        const cell = row.cells[column];
        return cell.dataset.v !== undefined ? Number(cell.dataset.v) : cell.textContent;
      };
      const order = (a, b) => {
        const x = key(a), y = key(b);
        const c = typeof x === "number" ? (x < y ? -1 : x > y ? 1 : 0) : x.localeCompare(y);
        return ascending ? c : -c;
      };
      const tbody = table.tBodies[0];
      const tiles = table.closest("section").querySelector(".tiles");
      for (const row of Array.from(tbody.rows).sort(order)) {
        tbody.appendChild(row);
        tiles.appendChild(document.getElementById(row.dataset.tile));
      }
    }
    const select = document.getElementById("sort");
    select.value = column + (ascending ? "+" : "-");
  }
  for (const table of tables)
    Array.from(table.tHead.rows[0].cells).forEach((head, column) => {
      head.querySelector("button").addEventListener("click", () =>
        sortBy(column, head.getAttribute("aria-sort") !== "ascending"));
    });
  document.getElementById("sort").addEventListener("change", (e) => {
    const v = e.target.value;
    if (v) sortBy(Number(v.slice(0, -1)), v.endsWith("+"));
  });

  // Compare: two pictures in one view, the second over the first, swiped by a slider or blinked.
  const compares = Array.from(document.querySelectorAll(".compare")).map((box) => {
    const a = box.querySelector("select.a"), b = box.querySelector("select.b");
    const mode = box.querySelector("select.mode"), swipe = box.querySelector("input.swipe");
    const cview = box.querySelector(".cview");
    const under = cview.querySelector("img.under"), over = cview.querySelector("img.over");
    let timer = 0, shown = true;
    const c = {
      show() {
        if (!box.open) return;
        if (under.getAttribute("src") !== a.value) under.src = a.value;
        if (over.getAttribute("src") !== b.value) over.src = b.value;
        const s = scaleOf(Number(under.dataset.w), Number(under.dataset.h), cview);
        place(under, s);
        place(over, s);
        const far = view === "far" || view === "far-diff" ? blur(s) : "";
        under.style.filter = over.style.filter = far;
        over.style.clipPath = mode.value === "swipe" ? "inset(0 0 0 " + swipe.value + "%)" : "";
        over.style.visibility = mode.value === "blink" && !shown ? "hidden" : "visible";
        swipe.hidden = mode.value !== "swipe";
        clearInterval(timer);
        if (mode.value === "blink")
          timer = setInterval(() => { shown = !shown; over.style.visibility = shown ? "visible" : "hidden"; }, 700);
      },
    };
    for (const control of [a, b, mode, swipe]) control.addEventListener("input", () => c.show());
    box.addEventListener("toggle", () => { if (!box.open) clearInterval(timer); c.show(); });
    return c;
  });

  // The bar's height, for the pinned original to stay below it.
  const barHeight = () => document.documentElement.style.setProperty("--bar", bar.offsetHeight + 4 + "px");
  window.addEventListener("resize", () => { barHeight(); showAll(); });
  barHeight();
  showAll();

  window.addEventListener("load", () => {
    showAll();
    const decoded = images.filter((image) => image.complete && image.naturalWidth > 0).length;
    // The part of each picture its view shows, in page coordinates.
    images.forEach((image, i) => {
      const r = image.getBoundingClientRect();
      const v = views[i].getBoundingClientRect();
      const left = Math.max(r.left, v.left + views[i].clientLeft);
      const top = Math.max(r.top, v.top + views[i].clientTop);
      const right = Math.min(r.right, v.left + views[i].clientLeft + views[i].clientWidth);
      const bottom = Math.min(r.bottom, v.top + views[i].clientTop + views[i].clientHeight);
      image.dataset.rect = [left + window.scrollX, top + window.scrollY, right - left, bottom - top]
        .map(Math.round).join(",");
    });
    body.dataset.loaded = decoded + "/" + images.length;
  });
})();
)js";

// Makes text fit for both element content and quoted attributes, which is why the two quote
// characters are escaped as well as the markup ones. It goes over the text once, so the ampersands
// it adds are not escaped again: a<b becomes a&lt;b. Applied twice it would give a&amp;lt;b, so
// callers pass raw text and escape at the point of use.
std::string Html(const std::string& raw) {
    std::string out;
    // Going byte by byte is enough for UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above, so none can match a case below and they pass through in order.
    for (char c : text::ValidUtf8(raw)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A relative URL of a file name: its bytes percent-encoded but for unreserved characters and the
// slashes between folders, so that '#', '?', '%' and spaces stay part of the name and a colon
// cannot make it read as a scheme.
std::string Url(const std::string& file) {
    std::string out;
    // The byte has to be unsigned: a negative char would be widened with its sign and print as
    // eight hex digits instead of two. The two bytes of é, C3 and A9, become %C3%A9.
    for (unsigned char c : file) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("-._~/", c) != nullptr) {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminator; a space, 0x20, gives
            // %20.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

// The format must take exactly one double. The text is cut at 63 characters, ample for the short
// formats used here. The decimal sign follows the C locale, and the sort values and plot
// coordinates made through here need it to be a point.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Units are powers of 1024 and the limits are tested before rounding: 1023 gives 1023 B, 1536
// gives 1.5 KiB, and 1048575, one byte short of a mebibyte, gives 1024.0 KiB. There is no larger
// unit than MiB.
std::string FileSize(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    if (bytes < 1024 * 1024) return Printf("%.1f KiB", static_cast<double>(bytes) / 1024);
    return Printf("%.1f MiB", static_cast<double>(bytes) / (1024 * 1024));
}

// The position of a column in the table below is part of its meaning: Row writes its cells in the
// same order, and the script sorts by cell index. A column added, removed or moved there needs the
// same change in Row.
struct Column {
    // Both texts go into the page unescaped, the meaning even inside a double-quoted title
    // attribute, so neither may hold a double quote, an ampersand or an angle bracket. ReportPage
    // also compares the name to decide which columns its sort list offers and in which direction.
    const char* name;
    const char* meaning;
};

// The table's columns and what each means: the tooltips and the legend.
constexpr Column kColumns[] = {
    {"method", "the method's short name, as -m takes it and the file names carry it"},
    {"caption", "the method's caption in the dialog"},
    {"code", "the method's code"},
    {"levels", "output levels per channel"},
    {"gray", "whether the gray pass ran before the method (--gray)"},
    {"reference",
     "what the figures compare the result with: the original the method was given, or for a "
     "result that holds only grays the gray picture the method saw (the mean of B, G and R)"},
    {"psnr", "peak signal-to-noise ratio against the reference, in dB; higher is closer"},
    {"eye_psnr",
     "PSNR after both pictures are blurred as the eye blurs them from a distance (Gaussian, "
     "sigma 1.5 px); the figure that ranks halftones; higher is better"},
    {"ssim", "structural similarity of the blurred lumas, 0 to 1; higher is better"},
    {"tone", "mean luma of the result less that of the reference; 0 keeps the brightness"},
    {"colours", "distinct colours in the result"},
    {"ms", "the method's own time in milliseconds"},
    {"file", "the result's picture beside this page"},
    {"bytes", "the size of that file"},
};

// The figures as one line for a tile's caption, for example "eye_psnr 31.20 · ssim 0.9512 · tone
// -0.40 · 2 colours", followed by the reference's name. The tone keeps its sign even when
// positive, since the sign tells lighter from darker. The line goes into the page without
// escaping.
std::string FiguresLine(const quality::Figures& f) {
    return "eye_psnr " + Printf("%.2f", f.eyePsnr) + " · ssim " + Printf("%.4f", f.ssim) +
           " · tone " + Printf("%+.2f", f.tone) + " · " + std::to_string(f.colours) +
           (f.colours == 1 ? " colour" : " colours") + " · vs " +
           std::string(quality::ReferenceName(f.reference));
}

// The size is written twice on purpose: the script overwrites width and height at each zoom, while
// data-w and data-h keep the picture's own size to scale from. Without them a second zoom would
// start from the already scaled size. The width and height also reserve the space before the
// picture has loaded.
std::string Picture(const std::string& file, const std::string& alt, std::int32_t width,
                    std::int32_t height) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    return "<img class=\"main\" src=\"" + Html(Url(file)) + "\" width=\"" + w + "\" height=\"" + h +
           "\" data-w=\"" + w + "\" data-h=\"" + h + "\" alt=\"" + Html(alt) + "\">";
}

// The reference layer under a result for the difference views; loaded only when one is shown.
std::string ReferenceLayer(const std::string& file, bool gray, std::int32_t width,
                           std::int32_t height) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    // There is no src, so the browser fetches nothing until the script copies data-src into it.
    // data-gray tells the script to put the page's mean filter on this layer, which turns a colour
    // original into the gray reference without a further picture file. The empty alt keeps the
    // layer from being read out as a second picture.
    return "<img class=\"ref\" hidden data-src=\"" + Html(Url(file)) + "\" data-gray=\"" +
           (gray ? "1" : "0") + "\" width=\"" + w + "\" height=\"" + h + "\" data-w=\"" + w +
           "\" data-h=\"" + h + "\" alt=\"\">";
}

// A table cell: numbers carry their value for sorting; infinity sorts above every number.
std::string NumberCell(double value, const char* format) {
    // The script turns data-v into a number with Number(), which knows Infinity but makes NaN of
    // inf, hence the spelling. Seventeen significant digits are enough to give back the same
    // double, so rows sort by the full value even where the rounded text is equal, such as 31.421
    // and 31.424 both shown as 31.42.
    const std::string v =
        std::isinf(value) ? (value > 0 ? "Infinity" : "-Infinity") : Printf("%.17g", value);
    const std::string shown =
        std::isinf(value) ? (value > 0 ? "inf" : "-inf") : Printf(format, value);
    return "<td class=\"n\" data-v=\"" + v + "\">" + shown + "</td>";
}

// One result as a table row. data-tile holds the id of the result's figure, by which the script
// moves the tile along with its row when sorting, and data-colours lets the kind filter hide both
// together. tile is written unescaped; Section makes it of letters and digits.
std::string Row(const ReportEntry& e, const std::string& tile) {
    const RenderRecord& r = e.record;
    const quality::Figures& f = r.figures;
    // The text cells carry no data-v, which is how the script knows to compare them as words; the
    // number cells are compared by value, so 10 comes after 9. The order of the cells is that of
    // kColumns.
    return "<tr data-tile=\"" + tile + "\" data-colours=\"" + std::to_string(f.colours) +
           "\"><td>" + Html(r.method) + "</td><td>" + Html(e.caption) + "</td>" +
           NumberCell(r.code, "%.0f") + NumberCell(r.valuesPerChannel, "%.0f") + "<td>" +
           (r.gray ? "yes" : "no") + "</td><td>" +
           std::string(quality::ReferenceName(f.reference)) + "</td>" + NumberCell(f.psnr, "%.2f") +
           NumberCell(f.eyePsnr, "%.2f") + NumberCell(f.ssim, "%.4f") +
           NumberCell(f.tone, "%+.2f") + NumberCell(f.colours, "%.0f") + NumberCell(r.ms, "%.1f") +
           "<td>" + Html(e.file) + "</td>" + NumberCell(static_cast<double>(r.bytes), "%.0f") +
           "</tr>\n";
}

// All that belongs to one input: heading, original, result tiles, comparison box and table. They
// share one section element because the script finds the tiles of a table by going up to the
// nearest section and down again.
std::string Section(const ReportSection& section, std::size_t index) {
    const ReportOriginal& o = section.original;
    // The index keeps ids apart between inputs: the fourth result of the third input has the tile
    // id s2t3, and its table row names the same id.
    const std::string id = "s" + std::to_string(index);
    std::string out = "<section id=\"" + id + "\">\n<h2>" + Html(o.input) +
                      "</h2><p class=\"size\">" + std::to_string(o.width) + " × " +
                      std::to_string(o.height) + " pixels, " +
                      std::to_string(section.entries.size()) +
                      (section.entries.size() == 1 ? " result" : " results") + "</p>\n";
    // The original stands outside the tiles box, so sorting does not move it, and it has no
    // data-colours, so the kind filter leaves it in view. It has no reference layer either, which
    // the script allows for. The first section's original is also the first view on the page, the
    // one whose centre point showAll keeps in place.
    out +=
        "<div class=\"stage\"><div class=\"pinned\"><figure class=\"tile original\"><div "
        "class=\"view\">" +
        Picture(o.file, "the original", o.width, o.height) +
        "</div><figcaption><span class=\"method\">Original</span><br>" + Html(o.file) + ", " +
        FileSize(o.bytes) + "</figcaption></figure></div>\n<div class=\"tiles\">\n";
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
        const ReportEntry& e = section.entries[i];
        const RenderRecord& r = e.record;
        // The reference layer must come before the result: both are positioned, so the later one
        // is painted on top, and it is the result that the style sheet blends as a difference with
        // what lies below. Both are given the original's width and height, so a result has to be
        // the same size as its original to line up.
        out +=
            "<figure class=\"tile\" id=\"" + id + "t" + std::to_string(i) + "\" data-colours=\"" +
            std::to_string(r.figures.colours) + "\"><div class=\"view\">" +
            ReferenceLayer(o.file, r.figures.reference == quality::Reference::kGray && !r.gray,
                           o.width, o.height) +
            Picture(e.file, r.method, o.width, o.height) +
            "</div><figcaption><span class=\"method\">" + Html(r.method) + "</span> " +
            Html(e.caption) +
            // a palette method has colours, not levels per channel: its caption names them
            (r.valuesPerChannel > 0 ? ", " + std::to_string(r.valuesPerChannel) + " levels" : "") +
            (r.gray ? ", gray pass" : "") + "<br><span class=\"figs\">" + FiguresLine(r.figures) +
            "</span><br>code " + std::to_string(r.code) + ", " + Printf("%.1f ms", r.ms) + ", " +
            Html(e.file) + ", " + FileSize(r.bytes) + "</figcaption></figure>\n";
    }
    out += "</div></div>\n";

    // Compare: any two of the original and the results.
    std::string options = "<option value=\"" + Html(Url(o.file)) + "\">Original</option>";
    // The value of each option is the picture's URL itself; the script assigns it to an image's
    // src as it stands, with no lookup in between.
    for (const ReportEntry& e : section.entries)
        options +=
            "<option value=\"" + Html(Url(e.file)) + "\">" + Html(e.record.method) + "</option>";
    const std::string w = std::to_string(o.width), h = std::to_string(o.height);
    std::string second = options;
    if (!section.entries.empty()) {  // the first result over the original
        const std::string first = "value=\"" + Html(Url(section.entries[0].file)) + "\"";
        // The text searched for is built just as in the loop above, so it is found. The closing
        // quote is part of it, so a name that merely begins the same does not match: value="a.png"
        // becomes value="a.png" selected. Without results both lists hold the original alone and
        // the browser picks it by itself.
        second.replace(second.find(first), first.size(), first + " selected");
    }
    // Neither image has a src, so a closed box loads no pictures; the script fills them in once
    // the box is open. The scale is worked out from the lower picture and used for both, which
    // keeps them aligned under the swipe. The upper one comes second so that it covers the lower.
    out +=
        "<details class=\"compare\"><summary>Compare two pictures</summary><p>Under: <select "
        "class=\"a\" aria-label=\"under\">" +
        options + "</select> over: <select class=\"b\" aria-label=\"over\">" + second +
        "</select> <select class=\"mode\" aria-label=\"how\"><option value=\"swipe\">swipe"
        "</option><option value=\"blink\">blink</option></select> <input class=\"swipe\" "
        "type=\"range\" min=\"0\" max=\"100\" value=\"50\" aria-label=\"swipe\"></p><div "
        "class=\"cview\"><img class=\"under\" data-w=\"" +
        w + "\" data-h=\"" + h + "\" alt=\"under\"><img class=\"over\" data-w=\"" + w +
        "\" data-h=\"" + h + "\" alt=\"over\"></div></details>\n";

    // The table is wider than a narrow window: it scrolls in a box of its own, the page does not.
    out += "<div class=\"wide\"><table class=\"figures\" id=\"figures" +
           (index == 0 ? "" : std::to_string(index)) + "\">\n<thead><tr>";
    // Each heading is a button, so that sorting also works from the keyboard. The script gives
    // each one its column number from its position in this row.
    for (const Column& c : kColumns)
        out += std::string("<th title=\"") + c.meaning + "\"><button type=\"button\">" + c.name +
               "</button></th>";
    out += "</tr></thead>\n<tbody>\n";
    // The numbering must be that of the tile loop above, because the script looks up a tile by the
    // id its row names.
    for (std::size_t i = 0; i < section.entries.size(); ++i)
        out += Row(section.entries[i], id + "t" + std::to_string(i));
    return out + "</tbody>\n</table></div>\n</section>\n";
}

// Every method's eye_psnr on every input, when there are several.
std::string Summary(const std::vector<ReportSection>& sections) {
    // The names in order of first appearance, which a sorted set would lose. The search is linear,
    // which suits the small number of methods in a run.
    std::vector<std::string> methods;
    for (const ReportSection& s : sections)
        for (const ReportEntry& e : s.entries)
            if (std::find(methods.begin(), methods.end(), e.record.method) == methods.end())
                methods.push_back(e.record.method);
    // The table's class is summary, not figures, so the script neither sorts it nor looks for
    // tiles beside it.
    std::string out =
        "<section class=\"summary\"><h2>Summary: eye_psnr per input</h2>\n<div "
        "class=\"wide\"><table class=\"summary\"><thead><tr><th>method</th>";
    for (const ReportSection& s : sections) out += "<th>" + Html(s.original.input) + "</th>";
    out += "<th>mean</th></tr></thead>\n<tbody>\n";
    for (const std::string& m : methods) {
        out += "<tr><td>" + Html(m) + "</td>";
        double sum = 0;
        int count = 0;
        // One cell per input in the order of the headings. Where an input has several results of
        // the same method, the first stands for them.
        for (const ReportSection& s : sections) {
            const auto it =
                std::find_if(s.entries.begin(), s.entries.end(),
                             [&](const ReportEntry& e) { return e.record.method == m; });
            // An input without this method still gets its empty cell, or the later values would
            // slide under the wrong headings; it is left out of the sum and the count.
            if (it == s.entries.end()) {
                out += "<td></td>";
                continue;
            }
            out += NumberCell(it->record.figures.eyePsnr, "%.2f");
            sum += it->record.figures.eyePsnr;
            ++count;
        }
        // The mean is over the inputs that have the method: 30 and 34 with a third input missing
        // give 32.00, not 21.33. A single infinite value, as from a result equal to its reference,
        // makes the mean infinite.
        out += count > 0 ? NumberCell(sum / count, "%.2f") : "<td></td>";
        out += "</tr>\n";
    }
    return out + "</tbody></table></div></section>\n";
}

// Mean output less input against input, ±10 levels, one line per method.
std::string TonePlot(const std::vector<ToneColumn>& tone,
                     const std::vector<ReportSection>& sections) {
    // The plot area is 768 units wide, 3 for each of the 256 levels. The left margin holds the
    // scale's labels, and the 30 units added to the height below leave room for the levels.
    constexpr int kWidth = 768, kHeight = 300, kLeft = 40, kTop = 10;
    constexpr double kRange = 10;
    // Turns a difference in levels into a vertical position, flipped because SVG counts downwards:
    // +10 lands at 10, +5 at 85, 0 at 160 and -10 at 310. Larger differences are held at the edge,
    // so a stray curve runs along the border instead of leaving the plot.
    const auto y = [&](double d) {
        return kTop + (1 - std::clamp(d, -kRange, kRange) / kRange) / 2 * kHeight;
    };
    std::string out =
        "<section class=\"tone\"><h2>Tone response</h2>\n<p>Each method on a flat 256 × 256 "
        "patch of every gray level: the mean output less the input (clamped to ±10 levels) "
        "against the input, 0 to 255. A line under 0 darkens.</p>\n<svg role=\"img\" "
        "aria-label=\"tone response\" width=\"" +
        std::to_string(kLeft + kWidth + 10) + "\" height=\"" + std::to_string(kTop + kHeight + 30) +
        "\" viewBox=\"0 0 " + std::to_string(kLeft + kWidth + 10) + " " +
        std::to_string(kTop + kHeight + 30) + "\" font-size=\"11\">\n";
    // Five lines, at -10, -5, 0, 5 and 10, with the zero line darker. The labels sit 4 units lower
    // than their lines because SVG places text by its baseline.
    for (int d = -10; d <= 10; d += 5)
        out += "<line x1=\"" + std::to_string(kLeft) + "\" x2=\"" + std::to_string(kLeft + kWidth) +
               "\" y1=\"" + Printf("%.1f", y(d)) + "\" y2=\"" + Printf("%.1f", y(d)) +
               "\" stroke=\"" + (d == 0 ? "#888" : "#ddd") + "\"/><text x=\"" +
               std::to_string(kLeft - 4) + "\" y=\"" + Printf("%.1f", y(d) + 4) +
               "\" text-anchor=\"end\">" + Printf("%+.0f", d) + "</text>\n";
    // The marks are 64 levels apart, level 64 at 40 + 64 * 768 / 256 = 232. Multiplying before
    // dividing keeps the integers exact. The last mark is the right edge, 256, which is no level,
    // so it is labelled 255.
    for (int v = 0; v <= 256; v += 64)
        out += "<text x=\"" + std::to_string(kLeft + v * kWidth / 256) + "\" y=\"" +
               std::to_string(kTop + kHeight + 16) + "\" text-anchor=\"middle\">" +
               std::to_string(std::min(v, 255)) + "</text>\n";
    std::string legend = "<ul>";
    // The hues are spread evenly round the circle, four methods getting 0, 90, 180 and 270
    // degrees. The lightness alternates as well, to tell neighbours apart when many methods bring
    // the hues close together.
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const std::string colour =
            "hsl(" +
            std::to_string(static_cast<int>(i * 360 / std::max<std::size_t>(1, tone.size()))) +
            ",70%," + (i % 2 == 0 ? "38%" : "55%") + ")";
        // The colour count of the method's first result decides its kind for the filter.
        std::string colours;
        for (const ReportSection& s : sections)
            for (const ReportEntry& e : s.entries)
                if (colours.empty() && e.record.method == tone[i].name)
                    colours = std::to_string(e.record.figures.colours);
        // The same attribute goes on the curve and on its legend entry, so the filter hides both
        // at once. A method with no result in the sections gets none and stays visible whatever
        // kind is chosen.
        const std::string kind = colours.empty() ? "" : " data-colours=\"" + colours + "\"";
        out += "<polyline" + kind + " fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"1.2\" points=\"";
        // Each level is drawn at the middle of its 3 units: level 0 at 41.5 and level 255 at
        // 806.5. For level 128 a mean of 130 is a difference of +2, which y places at 130.
        for (int v = 0; v < quality::kToneLevels; ++v)
            out += Printf("%.1f", kLeft + (v + 0.5) * kWidth / 256.0) + "," +
                   Printf("%.1f", y(tone[i].response.mean[static_cast<std::size_t>(v)] - v)) + " ";
        // A title inside the curve is shown by browsers as its tooltip, which names a line without
        // a look at the legend.
        out += "\"><title>" + Html(tone[i].name) + "</title></polyline>\n";
        legend += "<li" + kind + "><span style=\"background:" + colour + "\"></span>" +
                  Html(tone[i].name) + "</li>";
    }
    return out + "</svg>\n" + legend + "</ul></section>\n";
}

}  // namespace

std::string ReportPage(const std::vector<ReportSection>& sections,
                       const std::vector<ToneColumn>& tone) {
    // Kept raw, with the inputs joined by commas, and escaped where it is used, in the title
    // element and in the heading.
    std::string title;
    for (const ReportSection& s : sections) title += (title.empty() ? "" : ", ") + s.original.input;
    // The policy blocks all loading but pictures from the page's own origin or from files, and
    // allows the style and script because they are inline. A font, style sheet or script referred
    // to by address would not load. The body starts with the class pin to agree with the checkbox
    // in the bar, which starts checked.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src "
        "'self' file:; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n<title>Quenby: " +
        Html(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body class=\"pin\">\n";
    // The gray reference as the mean of the three channels, for the difference views.
    page +=
        "<svg width=\"0\" height=\"0\" style=\"position:absolute\" aria-hidden=\"true\"><filter "
        "id=\"mean\" color-interpolation-filters=\"sRGB\"><feColorMatrix type=\"matrix\" "
        "values=\"0.3333 0.3333 0.3334 0 0 0.3333 0.3333 0.3334 0 0 0.3333 0.3333 0.3334 0 0 0 0 0 "
        "1 0\"/></filter></svg>\n";
    page += "<header><h1>" + Html(title) +
            "</h1></header>\n<div class=\"bar\"><span "
            "class=\"group\" role=\"group\" aria-label=\"Zoom\">Zoom ";
    // The script reads these values as numbers, except fit, and its pattern for a zoom asked for
    // in the address lists the same seven, so a new factor has to be added there too. Fit starts
    // as pressed because the script starts with it.
    for (const char* zoom : {"fit", "0.25", "0.5", "1", "2", "4", "8"}) {
        const std::string z = zoom;
        const std::string label = z == "fit"    ? "Fit"
                                  : z == "0.25" ? "¼×"
                                  : z == "0.5"  ? "½×"
                                                : z + "×";
        page += "<button type=\"button\" data-zoom=\"" + z + "\" aria-pressed=\"" +
                (z == "fit" ? "true" : "false") + "\">" + label + "</button>";
    }
    // The option values are the words the script compares with: result, far, diff and far-diff for
    // the view, and bw, few and many for the kind. The limits named in the texts, 2 and 256
    // colours, are those of the script's kindOf.
    page +=
        "</span><label>Show <select id=\"view\"><option value=\"result\">the results</option>"
        "<option value=\"far\">from a distance</option><option value=\"diff\">difference from "
        "the reference</option><option value=\"far-diff\">difference from a distance "
        "(×4)</option></select></label><label>Results <select id=\"kind\"><option "
        "value=\"all\">all</option><option value=\"bw\">black and white (2 colours)</option>"
        "<option value=\"few\">few colours (3 to 256)</option><option value=\"many\">many "
        "colours (over 256)</option></select></label><label>Sort by <select id=\"sort\"><option "
        "value=\"\">as run</option>";
    // An option's value is the column's index followed by the direction, which the script splits
    // off as the last character: eye_psnr, at index 7, gives 7- for highest first, and ms gives
    // 11+. As the index comes from kColumns, a reordered table stays in step by itself.
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        const std::string n = kColumns[i].name;
        // These columns are left out of the list, but a click on their headings still sorts by
        // them.
        if (n == "caption" || n == "file" || n == "gray" || n == "reference") continue;
        // Higher is better for the quality figures, lower for time and size.
        const bool down = n == "psnr" || n == "eye_psnr" || n == "ssim" || n == "colours";
        page += "<option value=\"" + std::to_string(i) + (down ? "-" : "+") + "\">" + n +
                (down ? ", highest first" : ", lowest first") + "</option>";
    }
    page +=
        "</select></label><label><input type=\"checkbox\" id=\"pin\" checked> pin the "
        "original</label></div>\n<main>\n";
    // The index goes into the ids inside each section, so it must differ for every section on the
    // page.
    for (std::size_t i = 0; i < sections.size(); ++i) page += Section(sections[i], i);
    // With one input the summary would only repeat the eye_psnr column of that input's table.
    if (sections.size() > 1) page += Summary(sections);
    if (!tone.empty()) page += TonePlot(tone, sections);
    // Written from the same texts as the headings' tooltips, so the two cannot differ.
    page += "<section><h2>The columns</h2><dl class=\"legend\">";
    for (const Column& c : kColumns)
        page += std::string("<dt>") + c.name + "</dt><dd>" + c.meaning + "</dd>";
    // The script comes last in the body because it looks up its elements as soon as it runs;
    // placed in the head it would find none of them.
    page += "</dl></section>\n</main>\n<script>" + std::string(kScript) +
            "</script>\n</body>\n</html>\n";
    return page;
}

// The page for a single input: one section and no tone curves, so it has neither summary nor plot.
std::string ReportPage(const ReportOriginal& original, const std::vector<ReportEntry>& entries) {
    return ReportPage({ReportSection{original, entries}}, {});
}

std::string WriteReport(const std::string& dir, const ReportOriginal& original,
                        const std::vector<ReportEntry>& entries) {
    return WriteReport(dir, {ReportSection{original, entries}}, {});
}

// Opens the folder once and hands it on, so that all three files go through the same opened
// folder. The result follows the rule of the other overloads: empty on success, otherwise a text
// that names the file and the error.
std::string WriteReport(const std::string& dir, const std::vector<ReportSection>& sections,
                        const std::vector<ToneColumn>& tone) {
    const platform::OutputFolder::Opened opened = platform::OutputFolder::Open(dir);
    if (!opened.folder) {
        // Named by its first file, as a failure to write there would be.
        const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
        // The slash is added only where it is needed: out gives out/metrics.tsv, out/ gives the
        // same, and an empty path gives plain metrics.tsv.
        return base + "metrics.tsv: " + platform::DescribeError(opened.error);
    }
    return WriteReport(opened.folder, sections, tone);
}

std::string WriteReport(const std::shared_ptr<const platform::OutputFolder>& folder,
                        const ReportOriginal& original, const std::vector<ReportEntry>& entries) {
    return WriteReport(folder, {ReportSection{original, entries}}, {});
}

// The overload that does the writing. It stops at the first file that fails and returns its name
// and error; files written before it stay in place. The page goes last, so it is replaced only
// after both data files have been.
std::string WriteReport(const std::shared_ptr<const platform::OutputFolder>& folder,
                        const std::vector<ReportSection>& sections,
                        const std::vector<ToneColumn>& tone) {
    // The table begins with its header line, while the JSON text starts empty and is simply the
    // records' lines one after another, with no enclosing array or separator added here. Both list
    // the results in the order of the sections and their entries.
    std::string tsv = TsvHeader(), json;
    for (const ReportSection& s : sections)
        for (const ReportEntry& e : s.entries) {
            tsv += TsvLine(e.record);
            json += JsonLine(e.record);
        }
    const std::string page = ReportPage(sections, tone);
    const std::string& dir = folder->Path();
    const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    // The list holds pointers, so the texts, the page above all, are not copied; they point at
    // locals that outlive the loop. The first pair spells out its type because the plain braces
    // after it have none of their own to deduce from.
    for (const auto& [name, content] :
         {std::pair<const char*, const std::string*>{"metrics.tsv", &tsv},
          {"metrics.json", &json},
          {"index.html", &page}}) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(content->data());
        // Zero means written; any other value is an error code, which is put into words together
        // with the file's path and ends the function.
        if (const int error =
                platform::WriteFileReplacing({folder, name}, {std::span(bytes, content->size())}))
            return base + name + ": " + platform::DescribeError(error);
    }
    return {};
}

}  // namespace report
