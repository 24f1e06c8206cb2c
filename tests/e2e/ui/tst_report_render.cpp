// The commissioning report of a 30 + 30 row project, written by the
// configurator's report sub-command, read back table by table and rendered
// by a real headless browser.
#include "configurator/datamap/report_tables.h"
#include "configurator/generators/project_fixture.h"
#include "support/child_process.h"

#include <QImage>
#include <QStandardPaths>
#include <QtTest>

namespace fs = std::filesystem;

namespace {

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
        tx.push_back(tx_row("3", single[(i + 1) % 6], std::to_string(i), "N", "Y", "Y", "100"));
    }
    p.receive(rx);
    p.transmit(tx);
}

std::size_t csv_lines(const std::string& csv)
{
    return static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n'));
}

} // namespace

class TstReportRender : public QObject {
    Q_OBJECT

private slots:
    void reportOfThirtyAndThirtyRows()
    {
        if (!fs::exists(kConfigurator)) QSKIP("the configurator is not built");
        ProjectFolder project;
        thirty_and_thirty(project);
        TempDir out;
        const fs::path html = out / "report.html";
        const ChildRun report =
            run_child({kConfigurator, "report", project.path().string(), html.string()}, std::chrono::minutes(2));
        QVERIFY2(report.exit_code == 0, report.err.c_str());

        ReportTables tables;
        std::string error;
        QVERIFY2(parse_report_tables(slurp(html), tables, error), error.c_str());
        QCOMPARE(tables["receive"].size(), std::size_t(30));
        QCOMPARE(tables["transmit"].size(), std::size_t(30));
        QCOMPARE(tables["settings"].size(), std::size_t(9));
        // 240 input bytes and 240 output bytes: four modules each, of 64, 64, 64 and 48 bytes.
        QCOMPARE(tables["modules"].size(), std::size_t(8));
        for (const auto& row : tables["receive"]) QCOMPARE(row.size(), std::size_t(11));
        const std::size_t mapped = tables["input-map"].size() + tables["output-map"].size();
        QVERIFY(tables["input-map"].size() > 30);
        QCOMPARE(csv_lines(slurp(out / "report.csv")), 1 + mapped);

        render(html);
    }

private:
    void render(const fs::path& html)
    {
        QString browser;
        for (const char* name : {"chromium", "chromium-browser", "google-chrome"})
            if (browser.isEmpty()) browser = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (browser.isEmpty()) QSKIP("no headless browser here: scripts/setup installs Debian's chromium");
        const fs::path shot = html.parent_path() / "report.png";
        constexpr int kWidth = 794; // an A4 page at 96 dpi
        const ChildRun chromium = run_child({browser.toStdString(), "--headless", "--no-sandbox", "--disable-gpu",
                                             "--hide-scrollbars", "--window-size=" + std::to_string(kWidth) + ",9000",
                                             "--screenshot=" + shot.string(), "file://" + html.string()},
                                            std::chrono::minutes(3));
        QVERIFY2(chromium.exit_code != -1, "the browser did not end");
        const QImage picture(QString::fromStdString(shot.string()));
        QVERIFY2(!picture.isNull(), chromium.err.c_str());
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
        QVERIFY2(inked > 20000, qPrintable(QStringLiteral("only %1 dark pixels").arg(inked)));
        QVERIFY2(rightmost < kWidth - 20, qPrintable(QStringLiteral("ink at x = %1").arg(rightmost)));
    }
};

QTEST_MAIN(TstReportRender)
#include "tst_report_render.moc"
