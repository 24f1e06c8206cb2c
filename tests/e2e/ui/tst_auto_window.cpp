// The update tool's window against the simulated device: the automatic
// sequence from a command line, and the manual buttons.
#include "cantool/boot/tusb_can.h"
#include "cantool/ui/main_window.h"
#include "cantool/ui/recording_tool_messages.h"
#include "e2e/auto_run_support.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace fs = std::filesystem;

namespace {

bool same_bytes(const std::string& a, const std::string& b)
{
    return a == b;
}

} // namespace

class TstAutoWindow : public QObject {
    Q_OBJECT

    RecordingToolMessages messages;

    std::unique_ptr<TFMain> make_window(const std::vector<std::string>& args, const fs::path& program_folder = {})
    {
        TFMainSetup setup;
        setup.program_folder = program_folder;
        setup.port_list = [] { return std::vector<std::string>{}; };
        setup.timing = Timing::fast();
        return std::make_unique<TFMain>(read_command_line(args), messages, setup);
    }

    // Connects to the simulator and searches it at 250 kbit/s.
    void connect_and_search(TFMain& w, const e2e::Simulator& sim)
    {
        w.CB_COMPort_List->setEditText(QString::fromStdString(sim.link().string()));
        w.Btn_Connect->click();
        QCOMPARE(w.LStatusCOMPort->text(), QStringLiteral("COM Port Connected"));
        w.CB_CAN_Search->setCurrentIndex(8);
        w.BtnSearchDevice->click();
        QCOMPARE(w.Label7->text(), QStringLiteral("Device Found (@ 250 Kbit/s)"));
    }

private slots:
    void init() { messages = RecordingToolMessages{}; }

    void automatic_sequence_writes_and_verifies_both_images()
    {
        TempDir dir;
        const std::string fw = e2e::pattern_bytes(700, 21), cfg = e2e::pattern_bytes(4096, 22);
        fs::create_directories(dir / "MASTER");
        fs::create_directories(dir / "P1" / "bin");
        spit(dir / "MASTER" / "sim40918.sim", fw);
        spit(dir / "P1" / "bin" / "bank.bin", cfg);
        e2e::Simulator sim(dir.path(), {});

        auto w = make_window({sim.link().string(), "8", "FW", "FR", "PW", "PR", (dir / "MASTER" / "sim40918.sim").string(),
                              (dir / "P1" / "bin" / "bank.bin").string()});
        QCOMPARE(w->size(), QSize(402, 162));
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 120000);
        QCOMPARE(w->LInit->text(), QStringLiteral("OK"));
        QCOMPARE(w->LFirm->text(), QStringLiteral("OK"));
        QCOMPARE(w->LProj->text(), QStringLiteral("OK"));
        QVERIFY(w->LFirm->styleSheet().contains(QStringLiteral("#00FF00")));
        QCOMPARE(w->ProgressBar1->value(), 100);
        QCOMPARE(w->GPB->value(), 0);
        QCOMPARE(static_cast<int>(w->auto_result().exit), 0);
        QVERIFY(w->auto_result().went_to_application);
        QVERIFY(messages.errors.isEmpty());
        QVERIFY(w->isVisible()); // stays open with the final status
        w.reset();

        QVERIFY(sim.finish());
        QVERIFY(same_bytes(sim.dump("firmware.bin").substr(0, fw.size()), fw));
        QVERIFY(same_bytes(sim.dump("config.bin"), cfg));
        QCOMPARE(sim.counters().at("go_to_app"), 1L);
        QCOMPARE(e2e::read_back_files(dir / "MASTER"), 0);
        QCOMPARE(e2e::read_back_files(dir / "P1" / "bin"), 0);
    }

    void manual_project_firmware_and_go_to_application()
    {
        TempDir dir;
        const std::string fw = e2e::pattern_bytes(300, 31);
        fs::create_directories(dir / "master");
        spit(dir / "master" / "sim40918.sim", fw);
        e2e::Simulator sim(dir.path(), {});
        auto w = make_window({}, dir.path());
        w->show();
        connect_and_search(*w, sim);
        QCOMPARE(w->Label8->text(), QStringLiteral("OK 00000000"));
        QVERIFY(w->Protection_OK);

        // Write the project header, disturb the controls, read it back.
        w->CB_BR_C0->setCurrentText(QStringLiteral("125000"));
        w->CB_BR_C1->setCurrentText(QStringLiteral("500000"));
        w->E_ID_Board->setText(QStringLiteral("0x2A"));
        w->LbButton1->click();
        QVERIFY(messages.errors.isEmpty());
        w->CB_BR_C0->setCurrentIndex(0);
        w->CB_BR_C1->setCurrentIndex(0);
        w->E_ID_Board->setText(QStringLiteral("0"));
        w->LbButton2->click();
        QCOMPARE(w->Label9->text(), QStringLiteral("Project readed correctly"));
        QCOMPARE(w->CB_BR_C0->currentText(), QStringLiteral("125000"));
        QCOMPARE(w->CB_BR_C1->currentText(), QStringLiteral("500000"));
        QCOMPARE(w->E_ID_Board->text(), QStringLiteral("0x2A"));

        // Firmware: No leaves everything as it was, Yes writes and verifies.
        w->LbButton5->click();
        QCOMPARE(messages.questions, QStringList{QStringLiteral("Do you really want to update the firmware?")});
        QCOMPARE(w->Label11->text(), QString());
        messages.answers = {true};
        w->LbButton5->click();
        QCOMPARE(w->Label11->text(), QStringLiteral("Update Done"));
        QCOMPARE(w->GPB->value(), 100);
        QCOMPARE(e2e::read_back_files(dir / "master"), 0);

        w->CreateBin->click();
        QVERIFY(messages.errors.isEmpty());
        w->Btn_Disconnect->click();
        QVERIFY(sim.finish());
        QVERIFY(same_bytes(sim.dump("firmware.bin").substr(0, fw.size()), fw));
        const std::string record = sim.dump("fw_record.bin");
        QCOMPARE(e2e::le32(record, 4), 0x8000u + 300u);
        QCOMPARE(sim.counters().at("go_to_app"), 1L);
        const std::string cfg = sim.dump("config.bin");
        QCOMPARE(e2e::le32(cfg, 0), 125000u);
        QCOMPARE(e2e::le32(cfg, 4), 500000u);
        QCOMPARE(e2e::le32(cfg, 8), 0x2Au);
        QCOMPARE(e2e::le32(cfg, 12), 0u);
    }

    void manual_read_project_with_unknown_rate()
    {
        TempDir dir;
        e2e::Simulator sim(dir.path(), {});
        auto w = make_window({});
        w->show();
        connect_and_search(*w, sim);
        // A header whose first value is no bit rate of the list.
        TUSB_CAN& worker = *w->worker();
        worker.Write_Data.fill(0xFF);
        const std::uint8_t header[16] = {123, 0, 0, 0, 0x20, 0xA1, 0x07, 0, 0x07, 0, 0, 0, 0, 0, 0, 0};
        std::copy(std::begin(header), std::end(header), worker.Write_Data.begin());
        QCOMPARE(worker.Write_Internal_Data(16, 0, 1), 1);
        QVERIFY(worker.wait_idle(std::chrono::seconds(30)));
        w->LbButton2->click();
        QCOMPARE(w->Label9->text(), QStringLiteral("Project error - Error Baud CAN 0 "));
        QCOMPARE(w->CB_BR_C1->currentText(), QStringLiteral("500000"));
        QCOMPARE(w->E_ID_Board->text(), QStringLiteral("0x07"));
    }

    void manual_protection_refused()
    {
        TempDir dir;
        e2e::Simulator sim(dir.path(), {"--protection", "12345678"});
        auto w = make_window({});
        w->show();
        connect_and_search(*w, sim);
        QCOMPARE(w->Label8->text(), QStringLiteral("NO (12345678)"));
        QVERIFY(!w->Protection_OK);
        for (QPushButton* b : {w->LbButton1, w->LbButton2, w->LbButton5, w->CreateBin}) b->click();
        QCOMPARE(messages.errors, QStringList(4, QStringLiteral("Error! Protection isn't correct")));
        QVERIFY(messages.questions.isEmpty());
        QVERIFY(sim.finish());
        QCOMPARE(sim.counters().at("go_to_app"), 0L);
    }
};

QTEST_MAIN(TstAutoWindow)
#include "tst_auto_window.moc"
