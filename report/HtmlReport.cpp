// The page is one string: the style sheet and the script are constants below, the tiles and the
// table rows are written from the entries.
#include "report/HtmlReport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/File.h"
#include "platform/ReplaceFile.h"
#include "text/Utf8.h"

namespace report {
namespace {

constexpr const char* kStyle = R"css(
:root { color-scheme: light; font: 14px/1.4 sans-serif; color: #222; background: #f3f3f3; }
body { margin: 16px; }
h1 { font-size: 18px; margin: 0 0 4px; overflow-wrap: anywhere; }
header p { margin: 0 0 8px; color: #555; }
.zoom { margin: 0 0 12px; }
.zoom button { font: inherit; min-width: 3em; padding: 2px 8px; }
.zoom button[aria-pressed="true"] { background: #333; color: #fff; }
.tiles { display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-start; margin-bottom: 16px; }
.tile { margin: 0; padding: 6px; background: #fff; border: 1px solid #ccc; }
.view { overflow: auto; max-width: 480px; max-height: 480px; }
.view img { display: block; image-rendering: crisp-edges; image-rendering: pixelated; }
figcaption { max-width: 480px; margin-top: 4px; font-size: 12px; overflow-wrap: anywhere; }
figcaption .method { font-weight: bold; }
table { border-collapse: collapse; background: #fff; font-size: 13px; }
th, td { border: 1px solid #ccc; padding: 2px 8px; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
th button { font: inherit; font-weight: bold; border: 0; background: none; cursor: pointer; }
th[aria-sort="ascending"] button::after { content: " \25B2"; }
th[aria-sort="descending"] button::after { content: " \25BC"; }
)css";

constexpr const char* kScript = R"js(
"use strict";
(() => {
  const views = Array.from(document.querySelectorAll(".view"));
  const images = views.map((view) => view.querySelector("img"));
  const buttons = Array.from(document.querySelectorAll(".zoom button"));
  let zoom = 1;

  // Zooms every picture by the same whole factor, keeping the centre of the first view.
  function setZoom(factor) {
    const first = views[0];
    const cx = (first.scrollLeft + first.clientWidth / 2) / zoom;
    const cy = (first.scrollTop + first.clientHeight / 2) / zoom;
    zoom = factor;
    for (const image of images) {
      image.width = Number(image.dataset.w) * factor;
      image.height = Number(image.dataset.h) * factor;
    }
    for (const button of buttons)
      button.setAttribute("aria-pressed", String(Number(button.dataset.zoom) === factor));
    for (const view of views) {
      view.scrollLeft = cx * factor - first.clientWidth / 2;
      view.scrollTop = cy * factor - first.clientHeight / 2;
    }
  }
  for (const button of buttons)
    button.addEventListener("click", () => setZoom(Number(button.dataset.zoom)));
  const asked = /^#zoom=(1|2|4|8)$/.exec(location.hash);
  if (asked) setZoom(Number(asked[1]));

  // The view the user scrolls leads, the others follow. A view leads from the user's first touch,
  // wheel or key on it, or from its first scroll when none leads, until it has been still for a
  // moment; the others' own scroll events, caused by following, change nothing.
  let leader = null;
  let release = 0;
  const lead = (view) => {
    leader = view;
    clearTimeout(release);
    release = setTimeout(() => { leader = null; }, 150);
  };
  for (const view of views) {
    for (const type of ["wheel", "pointerdown", "touchstart", "keydown"])
      view.addEventListener(type, () => lead(view), { passive: true });
    view.addEventListener("scroll", () => {
      if (leader !== null && leader !== view) return;
      lead(view);
      for (const other of views) {
        if (other === view) continue;
        other.scrollLeft = view.scrollLeft;
        other.scrollTop = view.scrollTop;
      }
    }, { passive: true });
  }

  // Sorting by a column: numbers by data-v (Infinity included), text by its words.
  const table = document.getElementById("figures");
  const heads = Array.from(table.tHead.rows[0].cells);
  heads.forEach((head, column) => {
    head.querySelector("button").addEventListener("click", () => {
      const ascending = head.getAttribute("aria-sort") !== "ascending";
      for (const other of heads) other.removeAttribute("aria-sort");
      head.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      const key = (row) => {
        const cell = row.cells[column];
        return cell.dataset.v !== undefined ? Number(cell.dataset.v) : cell.textContent;
      };
      const order = (a, b) => {
        const x = key(a), y = key(b);
        const c = typeof x === "number" ? (x < y ? -1 : x > y ? 1 : 0) : x.localeCompare(y);
        return ascending ? c : -c;
      };
      const body = table.tBodies[0];
      for (const row of Array.from(body.rows).sort(order)) body.appendChild(row);
    });
  });

  window.addEventListener("load", () => {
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
    document.body.dataset.loaded = decoded + "/" + images.length;
  });
})();
)js";

std::string Html(const std::string& raw) {
    std::string out;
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
    for (unsigned char c : file) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("-._~/", c) != nullptr) {
            out += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string FileSize(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    if (bytes < 1024 * 1024) return Printf("%.1f KiB", static_cast<double>(bytes) / 1024);
    return Printf("%.1f MiB", static_cast<double>(bytes) / (1024 * 1024));
}

std::string Parameters(const RenderRecord& r) {
    std::string text = std::to_string(r.levels) + " levels";
    if (r.gray) text += ", gray pass";
    return text;
}

std::string Tile(const std::string& file, const std::string& alt, std::int32_t width,
                 std::int32_t height, const std::string& caption) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    return "<figure class=\"tile\"><div class=\"view\"><img src=\"" + Html(Url(file)) +
           "\" width=\"" + w + "\" height=\"" + h + "\" data-w=\"" + w + "\" data-h=\"" + h +
           "\" alt=\"" + Html(alt) + "\"></div><figcaption>" + caption + "</figcaption></figure>\n";
}

// A table cell: numbers carry their value for sorting; infinity sorts above every number.
std::string NumberCell(double value, const char* format) {
    const std::string v =
        std::isinf(value) ? (value > 0 ? "Infinity" : "-Infinity") : Printf("%.17g", value);
    const std::string shown =
        std::isinf(value) ? (value > 0 ? "inf" : "-inf") : Printf(format, value);
    return "<td class=\"n\" data-v=\"" + v + "\">" + shown + "</td>";
}

std::string Row(const ReportEntry& e) {
    const RenderRecord& r = e.record;
    const quality::Figures& f = r.figures;
    return "<tr><td>" + Html(r.method) + "</td><td>" + Html(e.caption) + "</td>" +
           NumberCell(r.code, "%.0f") + NumberCell(r.levels, "%.0f") + "<td>" +
           (r.gray ? "yes" : "no") + "</td>" + NumberCell(f.psnr, "%.2f") +
           NumberCell(f.eyePsnr, "%.2f") + NumberCell(f.ssim, "%.4f") +
           NumberCell(f.tone, "%+.2f") + NumberCell(f.colours, "%.0f") + NumberCell(r.ms, "%.1f") +
           "<td>" + Html(e.file) + "</td>" + NumberCell(static_cast<double>(r.bytes), "%.0f") +
           "</tr>\n";
}

}  // namespace

std::string ReportPage(const ReportOriginal& original, const std::vector<ReportEntry>& entries) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src "
        "'self' file:; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n<title>Quenby: " +
        Html(original.input) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    page += "<header><h1>" + Html(original.input) + "</h1><p>" + std::to_string(original.width) +
            " × " + std::to_string(original.height) + " pixels, " + std::to_string(entries.size()) +
            (entries.size() == 1 ? " result" : " results") +
            "</p>\n<div class=\"zoom\" role=\"group\" aria-label=\"Zoom\">";
    for (int zoom : {1, 2, 4, 8})
        page += "<button type=\"button\" data-zoom=\"" + std::to_string(zoom) +
                "\" aria-pressed=\"" + (zoom == 1 ? "true" : "false") + "\">" +
                std::to_string(zoom) + "×</button>";
    page += "</div></header>\n<main>\n<div class=\"tiles\">\n";
    page += Tile(original.file, "the original", original.width, original.height,
                 "<span class=\"method\">Original</span><br>" + Html(original.file) + ", " +
                     FileSize(original.bytes));
    for (const ReportEntry& e : entries) {
        const RenderRecord& r = e.record;
        page += Tile(e.file, r.method, original.width, original.height,
                     "<span class=\"method\">" + Html(r.method) + "</span> " + Html(e.caption) +
                         "<br>code " + std::to_string(r.code) + ", " + Parameters(r) + "<br>" +
                         Printf("%.1f ms", r.ms) + ", " + Html(e.file) + ", " + FileSize(r.bytes));
    }
    page += "</div>\n<table id=\"figures\">\n<thead><tr>";
    for (const char* column : {"method", "caption", "code", "levels", "gray", "psnr", "eye_psnr",
                               "ssim", "tone", "colours", "ms", "file", "bytes"})
        page += std::string("<th><button type=\"button\">") + column + "</button></th>";
    page += "</tr></thead>\n<tbody>\n";
    for (const ReportEntry& e : entries) page += Row(e);
    page += "</tbody>\n</table>\n</main>\n<script>" + std::string(kScript) +
            "</script>\n</body>\n</html>\n";
    return page;
}

std::string WriteReport(const std::string& dir, const ReportOriginal& original,
                        const std::vector<ReportEntry>& entries) {
    const platform::OutputFolder::Opened opened = platform::OutputFolder::Open(dir);
    if (!opened.folder) {
        // Named by its first file, as a failure to write there would be.
        const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
        return base + "metrics.tsv: " + platform::DescribeError(opened.error);
    }
    return WriteReport(opened.folder, original, entries);
}

std::string WriteReport(const std::shared_ptr<const platform::OutputFolder>& folder,
                        const ReportOriginal& original, const std::vector<ReportEntry>& entries) {
    std::string tsv = TsvHeader(), json;
    for (const ReportEntry& e : entries) {
        tsv += TsvLine(e.record);
        json += JsonLine(e.record);
    }
    const std::string page = ReportPage(original, entries);
    const std::string& dir = folder->Path();
    const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (const auto& [name, content] :
         {std::pair<const char*, const std::string*>{"metrics.tsv", &tsv},
          {"metrics.json", &json},
          {"index.html", &page}}) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(content->data());
        if (const int error =
                platform::WriteFileReplacing({folder, name}, {std::span(bytes, content->size())}))
            return base + name + ": " + platform::DescribeError(error);
    }
    return {};
}

}  // namespace report
