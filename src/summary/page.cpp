// The summary page of a run: one self-contained HTML file (inline style and SVG, no script, nothing
// fetched) with a contents list and the sections of every alternative that ran to the end.
#include "summary/summary.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "base/errors.h"
#include "export/sha256.h"
#include "summary/summary_parts.h"

namespace mirab65::summary {

namespace {

// Screen and print. System fonts only; tables of figures in tabular digits; charts never wider
// than drawn (the box of each chart says how wide) and never wider than the page.
const char* const style = R"(
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0;background:#fff;color:#1f2328;font-family:"Segoe UI",system-ui,"DejaVu Sans","Liberation Sans",Arial,sans-serif;font-size:15px;line-height:1.45}
.page{max-width:1060px;margin:0 auto;padding:12px 28px 40px}
header{border-bottom:3px solid #1f2328;padding-bottom:.6em;margin-bottom:1em}
h1{font-size:1.7em;line-height:1.2;margin:.5em 0 .25em}
header p{margin:.15em 0;color:#444}
h2{font-size:1.35em;margin:2.2em 0 .6em;padding-bottom:.2em;border-bottom:1px solid #c9d1d9}
h3{font-size:1.12em;margin:1.8em 0 .5em}
p{margin:.5em 0;max-width:52em}
.muted{color:#57606a}
p.muted{font-size:.93em}
a{color:#0b5cad}
nav.contents{background:#f6f8fa;border:1px solid #d8dee4;border-radius:6px;padding:.6em 1.4em .8em;margin:1em 0 1.5em}
nav.contents h2{font-size:1.1em;margin:.3em 0 .4em;border:0;padding:0}
nav.contents ol{margin:0;padding-left:1.6em;columns:2 22em;column-gap:2.5em}
nav.contents li{break-inside:avoid;margin:.1em 0}
nav.contents ol ol{columns:auto;font-size:.93em;padding-left:1.2em;list-style:lower-alpha}
.notice{border-left:6px solid #b42318;background:#fef3f2;padding:.4em 1em;margin:1em 0}
.notice p{margin:.35em 0}
pre.stop{margin:.35em 0;padding:.3em .6em;background:#fff;border:1px solid #e6b8b3;white-space:pre-wrap;font-size:.93em}
figure{margin:1em 0 2.2em}
.chart-box{margin:.2em 0 .6em}
svg.chart{display:block;width:100%;height:auto}
p.map-title{font-weight:600;margin:.2em 0}
svg.map path:hover{stroke:#111;stroke-width:2}
.pair{display:grid;grid-template-columns:repeat(auto-fit,minmax(400px,1fr));gap:8px 28px;align-items:start}
.table-box{max-width:100%;overflow-x:auto;margin:.3em 0 1em}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;font-size:.93em}
caption{caption-side:top;text-align:left;font-weight:600;padding:.2em 0 .4em;color:#1f2328}
th,td{padding:.2em .75em;border-bottom:1px solid #e1e4e8;text-align:left;vertical-align:baseline}
thead th{background:#f6f8fa;border-bottom:2px solid #8c959f;font-weight:600}
thead tr:not(:last-child) th{border-bottom:1px solid #c9d1d9;text-align:center}
tbody th{font-weight:normal;white-space:nowrap}
tbody th .muted{white-space:normal}
table.compact{font-size:.86em}
table.compact th,table.compact td{padding:.2em .45em}
.n{text-align:right;white-space:nowrap}
th.d,td.d{border-left:1px solid #c9d1d9}
thead th.n{text-align:right}
tr.total th,tr.total td{font-weight:600;border-top:2px solid #8c959f}
tr.group th{background:#eef1f4;font-weight:600;padding-top:.45em}
tr.sub th{padding-left:2em;color:#444}
tr.plain td{border-bottom-color:#f0f2f4}
table.facts th{color:#57606a;padding-left:0;white-space:nowrap}
table.facts td{white-space:normal}
table.bins td:nth-child(3n){padding-right:2.2em}
.swatch{display:inline-block;width:.85em;height:.85em;border-radius:2px;margin-right:.4em;vertical-align:-.05em;border:1px solid rgba(0,0,0,.3);-webkit-print-color-adjust:exact;print-color-adjust:exact}
details{margin:.4em 0 1em}
summary{cursor:pointer;color:#0b5cad}
footer{margin-top:3em;border-top:1px solid #c9d1d9;padding-top:.5em;font-size:.9em;color:#57606a}
@media (max-width:700px){.page{padding:8px 12px 30px}body{font-size:14px}}
@media print{
@page{size:A4;margin:14mm 12mm}
body{font-size:9.5pt}
.page{max-width:none;padding:0}
a{color:inherit;text-decoration:none}
nav.contents{background:none}
h2,h3{break-after:avoid}
figure>div,.chart-box,tr{break-inside:avoid}
.pair{display:block}
.table-box{overflow:visible}
details>summary{display:none}
svg.chart,.chart-box{-webkit-print-color-adjust:exact;print-color-adjust:exact}
}
)";

// Builds the links from the section and part ids. A section's id is written by page() on its
// element, but a part's id must stand on an element inside the section's own body, or its link
// leads nowhere. Sections without parts get no inner list.
std::string contents(const std::vector<Section>& sections) {
  std::string out = "<nav class=\"contents\" aria-label=\"Contents\">\n<h2>Contents</h2>\n<ol>\n";
  for (const Section& s : sections) {
    out += "<li><a href=\"#" + esc(s.id) + "\">" + esc(s.title) + "</a>";
    if (!s.parts.empty()) {
      out += "\n<ol>\n";
      for (const auto& [id, title] : s.parts) out += "<li><a href=\"#" + esc(id) + "\">" + esc(title) + "</a></li>\n";
      out += "</ol>\n";
    }
    out += "</li>\n";
  }
  return out + "</ol>\n</nav>\n";
}

}  // namespace

// Assembles the whole document in memory. The order in which sections are pushed is the order of
// the contents list and of the numbered headings, so moving a push renumbers the page.
std::string page(const RunSummary& run) {
  const Alternatives& alternatives = run.alternatives;
  // These three are built even when no alternative ran to the end, so a run that stopped early
  // still gets a page; the others need at least one alternative.
  std::vector<Section> sections{run_section(run), check_section(run), school_errors_section(run)};
  if (!alternatives.empty()) {
    sections.push_back(figures_section(alternatives));
    sections.push_back(trips_section(alternatives));
    sections.push_back(change_section(run));
    // maps_section dereferences the layer without a test of its own, so this condition must stay
    // in front of it.
    if (run.layer) sections.push_back(maps_section(run));
    sections.push_back(balance_section(alternatives));
    sections.push_back(households_section(alternatives));
    sections.push_back(zones_section(alternatives));
    sections.push_back(school_section(alternatives));
  }

  // Also serves below as the sign that there are no alternatives: each name contains at least the
  // space between area and yralt, so the string is empty just when the list is. Two alternatives
  // give "A 1, B 2" for areas A and B with yralt 1 and 2.
  std::string names;
  for (const auto& a : alternatives) names += (names.empty() ? "" : ", ") + alternative_name(a);
  // The policy blocks scripts and outside resources. Inline style has to be allowed, because the
  // style element, the swatches and the chart boxes all depend on it. The style sheet is a
  // constant and goes in unescaped, while the control file and the names pass through esc.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "img-src data:\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" + esc("Run summary: " + run.control_file + (names.empty() ? "" : " (" + names + ")")) +
      "</title>\n<style>" + style + "</style>\n</head>\n<body>\n<div class=\"page\">\n<header>\n<h1>" +
      esc("Run summary: " + run.control_file) + "</h1>\n";
  std::string line = names.empty() ? "no alternative ran to the end" : "alternatives " + names;
  // The two escaped bytes are the UTF-8 form of the middle dot, in keeping with the charset
  // declared in the head. The space after them matters: a hex digit directly behind would be read
  // as part of the escape.
  line += " \xC2\xB7 started " + run.started + " \xC2\xB7 " + (run.exit_status == 0 ? "completed" : "did not complete");
  out += "<p>" + esc(line) + "</p>\n<p class=\"muted\">" + esc(run.version) + "</p>\n</header>\n";
  out += contents(sections);
  out += "<main>\n";
  // Numbers start at 1, as the ordered list of the contents does; both walk the same vector, so a
  // section has the same number in each place.
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    out += "<section id=\"" + esc(s.id) + "\">\n<h2>" + std::to_string(i + 1) + ". " + esc(s.title) + "</h2>\n";
    // The body is finished HTML and goes in as it is. Each section must therefore escape its own
    // text, as paragraph() and the table cells do; escaping here would turn the tags into visible
    // characters.
    out += s.body;
    out += "</section>\n";
  }
  out += "</main>\n<footer><p>" +
         esc("Written by " + run.version + " at the end of the run of " + run.control_file +
             ". Trip ends are per day; figures as the report file and the production and attraction files "
             "hold them.") +
         "</p></footer>\n</div>\n</body>\n</html>\n";
  return out;
}

// Either the complete page stands under the given name and its digest is returned, or a Diagnostic
// is thrown. A page already there from an earlier run is replaced only by the rename, so a failed
// write leaves it as it was.
exports::FileDigest write_page(const RunSummary& run, const std::filesystem::path& file) {
  const std::string text = page(run);
  // Written under a temporary name and renamed, so that a failure leaves no part of a page.
  std::filesystem::path temporary = file;
  // Appends to the full file name, so "summary.html" becomes "summary.html.part" in the same
  // directory. The rename then stays within one directory and needs no copy between file systems.
  temporary += ".part";
  bool written = false;
  {
    // Binary mode keeps line ends as they are in the string. In text mode Windows would write two
    // bytes for each, and the size and hash returned below would no longer match the file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      // Closed before the state is tested, because buffered data may reach the disk only now and a
      // full disk can show up first at this point. If the file could not be opened, written stays
      // false.
      out.close();
      written = !out.fail();
    }
  }
  // With an error code the rename reports failure here instead of throwing its own exception, so
  // the clean-up below still runs and the caller sees one kind of error.
  std::error_code ec;
  if (written) std::filesystem::rename(temporary, file, ec);
  if (!written || ec) {
    // The code is reused merely to keep remove from throwing: its result is not looked at, and a
    // temporary file that was never created is no error.
    std::filesystem::remove(temporary, ec);
    throw Diagnostic(file.string() + ": cannot write the summary page");
  }
  // Size and hash come from the string in memory, without reading the file back.
  return exports::FileDigest{text.size(), exports::sha256_hex(text)};
}

}  // namespace mirab65::summary
