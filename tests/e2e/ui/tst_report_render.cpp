// The commissioning report of a 30 + 30 row project, written by the
// configurator's report sub-command, read back table by table and rendered
// by a real headless browser, on screen and printed to PDF on A4.
#include "configurator/datamap/report_tables.h"
#include "configurator/generators/project_fixture.h"
#include "support/child_process.h"

#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the configurator as a child process on a generated project and checks the files it leaves
// behind. Each test builds its own project and output folder, so the two share no state. The first
// compares the page's tables with the CSV next to it, then hands the page to render, which
// inspects the pixels of a screenshot, and to print, which inspects the text of a PDF. The second
// covers the CSV separators. Missing programs lead to a skip, not a failure.
const std::string kConfigurator = ORCH_BIN_DIR "/Orchestor_NMEA2000_DOZODEZEZarar";

// 30 receive rows (single frames and fast packets, within the 244 bytes) and 30 transmit rows.
void thirty_and_thirty(const ProjectFolder& p)
{
    p.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}, {"PROFIBUS_SLAVE_ID_DEV", "12"}});
    const char* single[] = {"127250", "127245", "127251", "128259", "130306", "127488"};
    std::vector<std::string> rx, tx;
    for (int i = 0; i < 30; ++i) {
        if (i % 5 == 4) rx.push_back(rx_row("129029", std::to_string(i), "N", "Y", "7", "8"));
        else rx.push_back(rx_row(single[i % 6], std::to_string(i)));
        // The index is shifted by one against the receive side: row 0 receives 127250 and
        // transmits 127245, and row 5 wraps round to 127250.
        tx.push_back(tx_row("3", single[(i + 1) % 6], std::to_string(i), "N", "Y", "Y", "100"));
    }
    p.receive(rx);
    p.transmit(tx);
}

// Counts line ends, not lines: a last line without its newline would be missed, so the comparison
// with the table rows also needs the file to end in one.
std::size_t csv_lines(const std::string& csv)
{
    return static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n'));
}

// The first name found on the PATH wins, so callers list their preferred program first. An empty
// result means that none is installed.
QString find_program(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name)); !path.isEmpty()) return path;
    return {};
}

// Words as they stand in text, without the punctuation around them.
std::vector<std::string> words_of(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    // Extraction splits at any white space, form feeds included, so the first word of a PDF page
    // does not carry the page break with it.
    for (std::string w; in >> w;) {
        const auto first = w.find_first_not_of("(),.:;\"'");
        const auto last = w.find_last_not_of("(),.:;\"'");
        // Only the ends are trimmed: "(Row)," gives "Row", while "1.000" keeps its inner point. A
        // word of nothing but punctuation has no first character to keep and is dropped.
        if (first != std::string::npos) words.push_back(w.substr(first, last - first + 1));
    }
    return words;
}

// Every heading word of the page's tables, and every word the page shows.
void page_words(const std::string& html, std::set<std::string>& headings, std::set<std::string>& shown)
{
    pugi::xml_document doc;
    doc.load_buffer(html.data(), html.size());
    for (const pugi::xpath_node& th : doc.select_nodes("//thead//th"))
        for (const std::string& w : words_of(th.node().text().get())) headings.insert(w);
    // The headings lie inside the body as well, so their words also land in shown.
    for (const pugi::xpath_node& t : doc.select_nodes("//body//text()"))
        for (const std::string& w : words_of(t.node().value())) shown.insert(w);
}

} // namespace

// Qt Test runs the private slots as tests. The helpers stand under plain private so that they are
// not taken for tests themselves.
class TstReportRender : public QObject {
    Q_OBJECT

private slots:
    void reportOfThirtyAndThirtyRows()
    {
        if (!fs::exists(kConfigurator)) QSKIP("the configurator is not built");
        ProjectFolder project;
        thirty_and_thirty(project);
        TempDir out;
        // Without ".html" the name gets it.
        const ChildRun report = run_child({kConfigurator, "report", project.path().string(), (out / "report").string()},
                                          std::chrono::minutes(2));
        QVERIFY2(report.exit_code == 0, report.err.c_str());
        const fs::path html = out / "report.html";
        QVERIFY(fs::exists(html));
        QVERIFY(!fs::exists(out / "report"));

        ReportTables tables;
        std::string error;
        QVERIFY2(parse_report_tables(slurp(html), tables, error), error.c_str());
        QCOMPARE(tables["receive"].size(), std::size_t(30));
        QCOMPARE(tables["transmit"].size(), std::size_t(30));
        QCOMPARE(tables["settings"].size(), std::size_t(9));
        // 240 input bytes and 240 output bytes: four modules each, of 64, 64, 64 and 48 bytes.
        QCOMPARE(tables["modules"].size(), std::size_t(8));
        for (const auto& row : tables["receive"]) QCOMPARE(row.size(), std::size_t(11));
        // Rows of both maps together; the CSV must hold exactly one line more than this, so a row
        // missing from either output shows up.
        const std::size_t mapped = tables["input-map"].size() + tables["output-map"].size();
        QVERIFY(tables["input-map"].size() > 30);
        const std::string csv = slurp(out / "report.csv");
        QCOMPARE(csv_lines(csv), 1 + mapped);
        for (const auto& row : tables["identity"]) {
            if (row[0] == "Software") QVERIFY2(row[1].find("1.000") != std::string::npos, row[1].c_str());
            // The time changes with every run, so only its shape is checked: date, time and offset
            // from UTC. The pattern is anchored at the start alone and lets further text follow.
            if (row[0] == "Made on")
                QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d\\d:\\d\\d"))
                             .match(QString::fromStdString(row[1]))
                             .hasMatch(),
                         row[1].c_str());
        }
        // Both helpers need the finished page on disk. Each starts its own browser and print uses
        // nothing that render writes, so neither depends on the other's result.
        render(html);
        print(html);
    }

    // Both separators give a CSV whose numbers a spreadsheet of that locale reads;
    // any other separator is a usage error.
    void csvSeparators()
    {
        if (!fs::exists(kConfigurator)) QSKIP("the configurator is not built");
        ProjectFolder project;
        thirty_and_thirty(project);
        TempDir out;
        for (const char* separator : {",", ";"}) {
            // The separator is compared as a std::string because comparing two const char pointers
            // would compare addresses. The two names keep the second run from overwriting the
            // first run's files.
            const fs::path html = out / (std::string(separator == std::string(",") ? "comma" : "semicolon") + ".html");
            const ChildRun r = run_child({kConfigurator, "report", project.path().string(), html.string(),
                                          "--csv-separator", separator},
                                         std::chrono::minutes(2));
            QVERIFY2(r.exit_code == 0, r.err.c_str());
            std::size_t numbers = 0;
            const std::string problem = csv_numbers_problem(slurp(csv_path(html)), separator[0], &numbers);
            QVERIFY2(problem.empty(), problem.c_str());
            // Without a minimum count, a CSV in which no numbers were recognised could pass as
            // free of problems.
            QVERIFY(numbers > 1000);
        }
        // With the semicolon as separator the decimal sign is a comma, so 0.0001 must stand
        // between two semicolons as 0,0001.
        QVERIFY(slurp(out / "semicolon.csv").find(";0,0001;") != std::string::npos);
        const ChildRun wrong = run_child({kConfigurator, "report", project.path().string(), (out / "x.html").string(),
                                          "--csv-separator", "tab"},
                                         std::chrono::minutes(2));
        QCOMPARE(wrong.exit_code, 2);
        QVERIFY2(wrong.err.find("--csv-separator takes \",\" or \";\"") != std::string::npos, wrong.err.c_str());
        // A refused separator must leave no page behind, besides giving exit status 2 and the
        // message.
        QVERIFY(!fs::exists(out / "x.html"));
    }

private:
    // Takes the path by value because replace_extension changes it in place; the caller's path
    // stays as it was. For "comma.html" the result is "comma.csv".
    static fs::path csv_path(fs::path html) { return html.replace_extension(".csv"); }

    void render(const fs::path& html)
    {
        const QString browser = find_program({"chromium", "chromium-browser", "google-chrome"});
        if (browser.isEmpty()) QSKIP("no headless browser here: scripts/setup installs Debian's chromium");
        const fs::path shot = html.parent_path() / "report.png";
        // 297 mm / 25.4 * 96 = 1122.5, rounded up.
        constexpr int kWidth = 1123; // an A4 page in landscape at 96 dpi
        // The screenshot covers the window, not the whole document, so the window is made 9000
        // pixels high to take in a long page.
        const ChildRun chromium = run_child({browser.toStdString(), "--headless", "--no-sandbox", "--disable-gpu",
                                             "--hide-scrollbars", "--window-size=" + std::to_string(kWidth) + ",9000",
                                             "--screenshot=" + shot.string(), "file://" + html.string()},
                                            std::chrono::minutes(3));
        // Other exit statuses pass here: what counts is whether a readable picture was written,
        // which the next checks decide.
        QVERIFY2(chromium.exit_code != -1, "the browser did not end");
        const QImage picture(QString::fromStdString(shot.string()));
        QVERIFY2(!picture.isNull(), chromium.err.c_str());
        // The edge check below measures in picture pixels, so the picture must be exactly as wide
        // as the window, without scaling.
        QCOMPARE(picture.width(), kWidth);

        // Not blank, and nothing reaches the page's right edge: every table fits the width.
        long inked = 0;
        int rightmost = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).lightness() < 200) {
                    ++inked;
                    rightmost = std::max(rightmost, x);
                }
        // The picture has about 10 million pixels at full height, so this asks for roughly 0.2 %
        // of them to be dark.
        QVERIFY2(inked > 20000, qPrintable(QStringLiteral("only %1 dark pixels").arg(inked)));
        // Ink may reach x = 1102 at most. A table too wide for the window would be cut off at the
        // edge and leave ink in the last 20 columns.
        QVERIFY2(rightmost < kWidth - 20, qPrintable(QStringLiteral("ink at x = %1").arg(rightmost)));
    }

    // Printed to PDF as a user prints it: A4 pages, numbered, each table's
    // headings on every page it spans, no heading broken inside a word.
    void print(const fs::path& html)
    {
        const QString browser = find_program({"chromium", "chromium-browser", "google-chrome"});
        const QString pdftotext = find_program({"pdftotext"});
        if (browser.isEmpty() || pdftotext.isEmpty())
            QSKIP("no chromium or pdftotext here: scripts/setup installs Debian's chromium and poppler-utils");
        const fs::path pdf = html.parent_path() / "report.pdf";
        // The browser's own header and footer are switched off, so the page numbers looked for
        // below must come from the report itself.
        const ChildRun chromium = run_child({browser.toStdString(), "--headless", "--no-sandbox", "--disable-gpu",
                                             "--no-pdf-header-footer", "--print-to-pdf=" + pdf.string(),
                                             "file://" + html.string()},
                                            std::chrono::minutes(3));
        QVERIFY2(chromium.exit_code == 0 && fs::exists(pdf), chromium.err.c_str());
        const fs::path text_file = html.parent_path() / "report.txt";
        const ChildRun text_run = run_child({pdftotext.toStdString(), "-layout", pdf.string(), text_file.string()},
                                            std::chrono::minutes(1));
        QVERIFY2(text_run.exit_code == 0, text_run.err.c_str());
        const std::string text = slurp(text_file);

        // Pages: a form feed ends each one.
        const auto pages = static_cast<int>(std::count(text.begin(), text.end(), '\f'));
        QVERIFY2(pages >= 3, qPrintable(QStringLiteral("%1 pages").arg(pages)));
        // The first and last page are enough to check both the counting and the total: with 7
        // pages the text must hold "Page 1 of 7" and "Page 7 of 7".
        for (const int page : {1, pages}) {
            const std::string number = "Page " + std::to_string(page) + " of " + std::to_string(pages);
            QVERIFY2(text.find(number) != std::string::npos, number.c_str());
        }
        // pdfinfo is optional: without it only the paper size goes unchecked and the rest of the
        // test still runs.
        const QString info = find_program({"pdfinfo"});
        if (!info.isEmpty()) {
            const ChildRun r = run_child({info.toStdString(), pdf.string()}, std::chrono::minutes(1));
            const QRegularExpressionMatch size =
                QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts \\(A4\\)"))
                    .match(QString::fromStdString(r.out));
            QVERIFY2(size.hasMatch(), r.out.c_str());
            // The name A4 does not settle the orientation, so the width must also exceed the
            // height, about 842 by 595 points.
            QVERIFY2(size.captured(1).toDouble() > size.captured(2).toDouble(), "A4 in landscape");
        }

        // The maps span several pages, each of which repeats their headings.
        const std::vector<std::string> words = words_of(text);
        const auto count = [&](const std::string& w) { return std::count(words.begin(), words.end(), w); };
        // One heading in each of the two maps would give 2, so a third shows that headings are
        // repeated.
        QVERIFY2(count("Resolution") > 2, qPrintable(QStringLiteral("Resolution %1 times").arg(count("Resolution"))));

        // A heading broken inside a word leaves a piece of it that the page does not show as a word ("Ro" "w").
        std::set<std::string> headings, shown;
        page_words(slurp(html), headings, shown);
        // Guards the loop below, which would pass without checking anything if no headings had
        // been read.
        QVERIFY(headings.count("Priority") && headings.count("Source") && headings.count("Row"));
        const std::set<std::string> printed(words.begin(), words.end());
        for (const std::string& h : headings) {
            QVERIFY2(printed.count(h), ("heading word not printed whole: " + h).c_str());
            // Tries every split: "Row" gives "R" and "ow", then "Ro" and "w". A printed piece is
            // accepted if the page also shows it as a word of its own. This finds a heading broken
            // in one place even when it is printed whole elsewhere.
            for (std::size_t cut = 1; cut < h.size(); ++cut)
                for (const std::string& piece : {h.substr(0, cut), h.substr(cut)})
                    QVERIFY2(!printed.count(piece) || shown.count(piece), ("heading " + h + " broken: " + piece).c_str());
        }
    }
};

// Supplies main. The moc output is included after it because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_MAIN(TstReportRender)
#include "tst_report_render.moc"
