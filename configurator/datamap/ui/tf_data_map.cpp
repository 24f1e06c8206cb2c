/*
 * Builds the window with the two data map views, one above the other in a scroll area, and a
 * button panel below. Each show event runs FormShow, which loads the project again into shown_ and
 * points both views at its two areas. The report button doesn't use shown_: it hands the project
 * path to write_report_files, which compiles once more, so the report follows the project files as
 * they are at that moment. Captions come from Set_Lang, which can run again at any time after
 * construction.
 */
#include "configurator/datamap/ui/tf_data_map.h"

#include "configurator/datamap/ui/data_map_view.h"
#include "configurator/datamap/ui/report_files.h"
#include "configurator/pgn/pgn_describe.h"
#include "configurator/lang/txt.h"
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kButtonPanelHeight = 40;

QLabel* heading(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Starts from the label's own font, so only the weight changes and the platform's family and
    // size remain.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

TFDataMap::TFDataMap(AppState& state, Dialogs& dialogs, QWidget* parent)
    : ConfiguratorWindow(parent), state_(state), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("FDataMap"));
    const TitlePanel top = set_up_table_window(this, QString::fromLatin1(AppState::SW_Code));
    QWidget* title_panel = top.panel;
    title_ = top.area;

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    L_Pgn_Status = make_control<QLabel>(content, "L_Pgn_Status", 0, 0);
    L_Pgn_Status->setWordWrap(true);
    L_Pgn_Status->setStyleSheet(QStringLiteral("color: #A02020;"));
    L_Input = heading(content, "L_Input");
    L_Output = heading(content, "L_Output");
    // Both views keep a reference to this table, so the AppState must outlive the window.
    input_ = new DataMapView(state_.Lang_Table, content);
    input_->setObjectName(QStringLiteral("DM_Input"));
    output_ = new DataMapView(state_.Lang_Table, content);
    output_->setObjectName(QStringLiteral("DM_Output"));
    column->addWidget(L_Pgn_Status);
    column->addWidget(L_Input);
    column->addWidget(input_);
    column->addSpacing(12);
    column->addWidget(L_Output);
    column->addWidget(output_);
    column->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SB_Map"));
    scroll->setWidget(content);
    // The content grows with the window but not below its minimum size; the views raise that
    // minimum in show_area, and this is what brings up the scroll bars.
    scroll->setWidgetResizable(true);

    auto* button_panel = new QWidget(this);
    button_panel->setObjectName(QStringLiteral("P_Button"));
    button_panel->setFixedHeight(kButtonPanelHeight);
    Btn_Report = make_control<QPushButton>(button_panel, "Btn_Report", 16, 6, 110, 28);
    Btn_Close = make_control<QPushButton>(button_panel, "Btn_Close", 134, 6, 110, 28);
    connect(Btn_Report, &QPushButton::clicked, this, &TFDataMap::Btn_ReportClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title_panel);
    layout->addWidget(scroll, 1);
    layout->addWidget(button_panel);
    // No area is set yet, but the hint's width does not depend on one: 730 + 60 = 790 pixels, the
    // extra leaving room for margins and the scroll bar.
    resize(input_->sizeHint().width() + 60, 640);
    // Must stay after the controls are made, since it uses the labels, buttons and views through
    // their pointers.
    Set_Lang();
}

TFDataMap::~TFDataMap() = default;

void TFDataMap::Set_Lang()
{
    using T = Txt;
    apply_captions(state_, {{this, T::DataMapCaption},
                            {title_.L_SW_Desc, T::DataMapDescription},
                            {Btn_Close, T::DataMapClose, T::DataMapCloseHint},
                            {Btn_Report, T::DataMapReport, T::DataMapReportHint},
                            {L_Input, T::DataMapInputTitle},
                            {L_Output, T::DataMapOutputTitle}});
    const PgnDatabaseLoad& pgns = state_.Pgn_Database;
    L_Pgn_Status->setText(pgns.available ? QString() : qs(fill_text(state_.text(Txt::PgnUnavailable), {pgns.why})));
    // Hidden when the database is available, so that the empty label takes no space above the
    // first heading.
    L_Pgn_Status->setVisible(!pgns.available);
    // The views look up their texts while painting, so a repaint is enough to change their
    // language.
    input_->update();
    output_->update();
}

void TFDataMap::showEvent(QShowEvent* event)
{
    // Before the base class handles the event, so the views have their areas and sizes by then.
    FormShow();
    ConfiguratorWindow::showEvent(event);
}

void TFDataMap::FormShow()
{
    // Replaces the contents of the member and not the member itself, so the addresses given to the
    // views stay valid for the window's life. show_area is still needed after each load, as it
    // recalculates the size and repaints.
    shown_ = load_project_map(state_.Proj_Path, state_.Pgn_Database.database);
    input_->show_area(&shown_.map.input, &state_.Pgn_Database.database);
    output_->show_area(&shown_.map.output, &state_.Pgn_Database.database);
    // Comes after the views have been given the new result, so a failed compile does not leave the
    // earlier map on show.
    if (!shown_.ok) dialogs_.error(this, qs(state_.text(Txt::DataMapNotCompiled) + shown_.error));
}

void TFDataMap::Btn_ReportClick()
{
    const auto chosen = dialogs_.save_file(this, qs(state_.text(Txt::DataMapReport)), QString::fromStdString(state_.Proj_Path.string()),
                                           qs(state_.text(Txt::DataMapReportFilter)));
    // No name was chosen: nothing is compiled or written.
    if (!chosen) return;
    std::filesystem::path html = chosen->toStdString();
    if (html.extension() != ".html" && html.extension() != ".htm") html += ".html";
    const PgnDatabaseLoad& pgns = state_.Pgn_Database;
    // The unavailable text is always filled in here, but the writer uses it only when the database
    // is not available. With no options given, the CSV has commas and the report carries no marks.
    const ReportFiles written =
        write_report_files(state_.Proj_Path, html, pgns, fill_text(state_.text(Txt::PgnUnavailable), {pgns.why}));
    if (!written.ok) {
        // compile_error is set only when the compile itself gave an error; other failures, such as
        // a file that can't be written, take entry 721.
        dialogs_.error(this, qs(state_.text(written.compile_error ? 720 : 721) + written.error));
        return;
    }
    // Shows the paths from the result, since the writer settles the final names and derives the
    // CSV's from the HTML's.
    dialogs_.information(this, QString::fromStdString(written.html.string() + "\n" + written.csv.string()));
}
