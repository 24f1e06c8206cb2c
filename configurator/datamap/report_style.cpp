#include "configurator/datamap/report_page.h"

// Headings wrap only between words (a column is never narrower than its
// longest heading word); cells may wrap anywhere, numbers never. Chromium and
// other browsers repeat a table's thead on every printed page; the page
// number is printed in the page's bottom margin.
const char* const kReportStyle = R"(
body { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 8.5pt; color: #000; margin: 10mm; }
h1 { font-size: 15pt; margin: 0 0 2mm 0; }
h2 { font-size: 11.5pt; margin: 5mm 0 1.5mm 0; break-after: avoid; page-break-after: avoid; }
h3 { font-size: 10pt; margin: 3mm 0 1mm 0; break-after: avoid; page-break-after: avoid; }
p { margin: 0 0 1.5mm 0; }
p.note { color: #222; }
table { border-collapse: collapse; width: 100%; margin-bottom: 3mm; }
th, td { border: 1px solid #888; padding: 1px 3px; text-align: left; vertical-align: top; }
th { background: #E0FAFE; overflow-wrap: normal; word-break: normal; hyphens: manual; }
td { overflow-wrap: anywhere; }
td.num { white-space: nowrap; font-family: "DejaVu Sans Mono", monospace; }
td.whole { white-space: nowrap; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
tr.frame th { background: #F2F2F2; text-align: left; font-weight: bold; }
tr.refused td, tr.refused th, tr.reason td { background: #FFD9D9; color: #B00000; }
tr.reason td { font-weight: bold; }
div.refused { border: 2px solid #C00000; background: #FFD9D9; color: #B00000; padding: 2mm; margin: 2mm 0 3mm 0; }
div.refused p { font-weight: bold; }
table.identity td:first-child, table.settings td:first-child { width: 32%; }
table.sign-off td { height: 11mm; }
table.sign-off td:first-child { width: 32%; }
section.sign-off { break-inside: avoid; page-break-inside: avoid; }
@page {
  size: A4 landscape;
  margin: 10mm 10mm 14mm 10mm;
  @bottom-right { content: "Page " counter(page) " of " counter(pages); font-size: 8pt; }
}
@media print {
  body { margin: 0; }
  a { color: #000; }
}
)";
