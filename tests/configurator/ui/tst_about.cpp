// The About box on the offscreen platform.
#include "configurator/shell/ui/about_window.h"
#include "support/ui/recording_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void shows_product_codes_and_version_data();
    void shows_product_codes_and_version();
    void picture_and_address_open_home_page_data();
    void picture_and_address_open_home_page();
    void ok_closes();
};

void TestAbout::shows_product_codes_and_version_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << "Label1" << "Software Orchestor ";
    QTest::newRow("description") << "Label2" << "NMEA 2000 / PROFIBUS Slave - Converter";
    QTest::newRow("code caption") << "Label6" << "Software Code : ";
    QTest::newRow("code") << "Label9" << "SW40918";
    QTest::newRow("version caption") << "Label3" << "Version :";
    QTest::newRow("version") << "Label10" << "1.000";
    QTest::newRow("document caption") << "Label8" << "Document Code :";
    QTest::newRow("document") << "Label12" << "MN40918";
    QTest::newRow("address") << "Label4" << "www.vantrel.com";
}

void TestAbout::shows_product_codes_and_version()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    RecordingDialogs dialogs;
    TFAbout about(dialogs, MakerSite{});
    about.show();
    auto* l = about.findChild<QLabel*>(label);
    QVERIFY(l);
    QCOMPARE(l->text(), text);
    QVERIFY(l->isVisible());
    QCOMPARE(about.windowTitle(), QString("About..."));
    QCOMPARE(about.size(), QSize(406, 148));
    // Every text ends inside the box.
    QVERIFY(l->geometry().right() < about.width());
}

void TestAbout::picture_and_address_open_home_page_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("base");
    QTest::newRow("picture, default site") << "Image2" << "";
    QTest::newRow("address, default site") << "Label4" << "";
    QTest::newRow("address, other site") << "Label4" << "http://127.0.0.1:8080/mirror";
}

void TestAbout::picture_and_address_open_home_page()
{
    QFETCH(QString, control);
    QFETCH(QString, base);
    RecordingDialogs dialogs;
    const MakerSite site = base.isEmpty() ? MakerSite{} : *MakerSite::parse(base.toStdString());
    TFAbout about(dialogs, site);
    about.show();
    QTest::mouseClick(about.findChild<QLabel*>(control), Qt::LeftButton);
    const QString home = base.isEmpty() ? QString("http://www.vantrel.com") : base;
    QCOMPARE(dialogs.opened_urls, QStringList{home + "/HOME/default.asp?frompg=SW40918"});
    QVERIFY(about.isVisible());
}

void TestAbout::ok_closes()
{
    RecordingDialogs dialogs;
    TFAbout about(dialogs, MakerSite{});
    about.show();
    QTest::mouseClick(about.findChild<QPushButton*>("LbButton1"), Qt::LeftButton);
    QVERIFY(!about.isVisible());
    QVERIFY(dialogs.opened_urls.isEmpty());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
