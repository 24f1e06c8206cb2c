/*
 * Changes a project's settings and frame lists from the command line and moves both lists to and
 * from one CSV file. Each command loads what it needs, works on the copy in memory and saves only
 * after every refusal has been ruled out, so a refused change leaves the files as they were.
 * Commands that change the project then run the project check on the saved files and print its
 * findings, which do not alter the exit status. Refused content answers NotCorrect, wrong
 * arguments Usage, and trouble with files FileError.
 */
#include "configurator/app/edit_commands.h"

#include <filesystem>
#include <iostream>

#include "common/atomic_file.h"
#include "configurator/app/program_folder.h"
#include "configurator/generators/project_check.h"
#include "configurator/editors/frame_list.h"
#include "configurator/editors/par_gen.h"
#include "configurator/editors/project_edit.h"
#include "configurator/lang/txt.h"
#include "configurator/pgn/pgn_database.h"

namespace fs = std::filesystem;

namespace {

// 1 << 20 is 1048576 bytes, the 1 MiB that the message in run_import_lists states; change both
// together.
constexpr std::size_t kCsvBytesMax = 1 << 20; // far above 60 rows of any sensible width

ExitStatus fail(std::string_view command, std::string_view message, ExitStatus status)
{
    return command_failure(command, message, status);
}

// Built afresh on each call. The commands word their messages with this default table and do not
// look up the language saved in the workspace.
LangTable english()
{
    LangTable table;
    table.Default_Lang_Table();
    return table;
}

// A missing file is accepted, so a command can work on a project that does not have it yet. Any
// other failure must stop the command, or the save that follows would replace a file whose content
// was never understood.
bool loaded_or_missing(XmlLoadStatus status)
{
    return status == XmlLoadStatus::Loaded || status == XmlLoadStatus::Missing;
}

// The project check after a change, as `check` prints it, every line on
// stdout behind "check: ": the change is made whatever it finds.
void print_check(const fs::path& project)
{
    // The check receives the file paths and not the data in memory, so it has to come after the
    // save to judge the new state.
    const PgnDatabaseLoad pgns = load_pgn_database(pgn_database_path(program_folder()));
    const ProjectCheckReport report = check_project(ProjectFiles::in_folder(project), pgns.database);
    const LangTable table = english();
    for (const auto& line : report.failures()) std::cout << "check: " << line << '\n';
    // Advice is printed apart from the verdict: a project can pass and still have advice lines.
    for (const auto& line : report.advice()) std::cout << "check: " << table.text(Txt::PgnAdvicePrefix) << line << '\n';
    if (report.passes()) std::cout << "check: All checks passed\n";
}

// rx and tx: add PROJECT ATTRIBUTE=VALUE…, remove PROJECT ROW, list PROJECT.
ExitStatus run_frame_list(const SubCommandCall& call, bool receive)
{
    const std::string command = receive ? "rx" : "tx";
    // args[0] and args[1] are read without a size test, so the rows for rx and tx in
    // sub_commands() must demand at least two arguments.
    const std::string& action = call.args[0];
    const std::string where = command + " " + action;
    const bool add = action == "add", remove = action == "remove", list_only = action == "list";
    if (!add && !remove && !list_only)
        return fail(command, "\"" + action + "\" is none of add, remove, list (see --help)", ExitStatus::Usage);
    // The counts include the action word: "list PROJECT" is 2 and "remove PROJECT ROW" is 3. The
    // number of assignments after add is not limited here.
    if ((list_only && call.args.size() != 2) || (remove && call.args.size() != 3))
        return fail(where, list_only ? "takes PROJECT_DIR alone" : "takes PROJECT_DIR ROW", ExitStatus::Usage);
    const fs::path project = call.args[1];
    std::error_code ec;
    // The folder is tested here because the action comes first for rx and tx, while the general
    // test in run_command_line looks at args[0].
    if (!fs::is_directory(project, ec))
        return fail(where, "\"" + project.string() + "\" is not a folder (see --help)", ExitStatus::Usage);

    const ProjectFiles files = ProjectFiles::in_folder(project);
    const fs::path& file = receive ? files.receive : files.transmit;
    const FrameListSchema& schema = receive ? receive_schema() : transmit_schema();
    FrameListLoad loaded = load_frame_list(file, schema);
    if (!loaded_or_missing(loaded.status))
        return fail(where, file.filename().string() + ": " + loaded.message, ExitStatus::FileError);
    // A reference, so the edits below change loaded.list itself, which is what gets checked and
    // saved.
    FrameList& list = loaded.list;
    // Listing ends before anything is changed, so it neither writes the file nor runs the project
    // check.
    if (list_only) {
        std::cout << list_text(list);
        return ExitStatus::Ok;
    }

    const LangTable table = english();
    if (add) {
        // Skips the action and the project: "add PROJECT A=1 B=2" leaves A=1 and B=2.
        std::vector<std::string> assignments(call.args.begin() + 2, call.args.end());
        std::vector<std::string> cells;
        if (auto refused = row_from_assignments(schema, assignments, cells))
            return fail(where, *refused, ExitStatus::NotCorrect);
        // A transmitted frame carries the converter's own address unless told otherwise.
        if (!receive && cells[TransmitCol::SourceAddress - 1].empty()) {
            // The column constants count from 1 and the cells from 0, hence the - 1. The address
            // is filled in before append_row, so the row is judged with it.
            const ParGenLoad settings = load_par_gen(files.par_gen);
            cells[TransmitCol::SourceAddress - 1] = settings.settings.NMEA2000_ID_DEV;
        }
        if (auto refused = append_row(list, cells)) return fail(where, *refused, ExitStatus::NotCorrect);
    } else if (auto refused = remove_row(list, call.args[2])) {
        return fail(where, *refused, ExitStatus::NotCorrect);
    }
    // Looks at the list as a whole after the row was added or removed. Nothing is on disk yet, so
    // returning here drops the change.
    if (auto refused = check_list_message(list, table)) return fail(where, *refused, ExitStatus::NotCorrect);
    // The new row is the last one, so used_rows() is its number, as in the message after the save.
    // The note is only information and does not stop the save.
    if (add)
        if (auto note = single_frame_note(list, list.used_rows())) std::cout << "note: " << *note << '\n';

    std::string error;
    if (!save_frame_list(file, list, error)) return fail(where, error, ExitStatus::FileError);
    if (add) std::cout << "Added row " << list.used_rows() << " to " << file.string() << '\n';
    else std::cout << "Removed row " << call.args[2] << " from " << file.string() << '\n';
    print_check(project);
    return ExitStatus::Ok;
}

} // namespace

ExitStatus run_set(const SubCommandCall& call)
{
    const fs::path project = call.args[0];
    const ProjectFiles files = ProjectFiles::in_folder(project);
    ParGenLoad loaded = load_par_gen(files.par_gen);
    if (!loaded_or_missing(loaded.status))
        return fail("set", files.par_gen.filename().string() + ": " + loaded.message, ExitStatus::FileError);
    // args[0] is the project; everything after it is an assignment. They are applied to the loaded
    // settings, and one refusal means that none of them is written.
    const std::vector<std::string> assignments(call.args.begin() + 1, call.args.end());
    if (auto refused = apply_settings(loaded.settings, assignments, english()))
        return fail("set", *refused, ExitStatus::NotCorrect);
    std::string error;
    if (!save_par_gen(files.par_gen, loaded.settings, error)) return fail("set", error, ExitStatus::FileError);
    std::cout << "Wrote " << files.par_gen.string() << '\n';
    print_check(project);
    return ExitStatus::Ok;
}

ExitStatus run_rx(const SubCommandCall& call) { return run_frame_list(call, true); }

ExitStatus run_tx(const SubCommandCall& call) { return run_frame_list(call, false); }

ExitStatus run_export_lists(const SubCommandCall& call)
{
    const ProjectFiles files = ProjectFiles::in_folder(call.args[0]);
    // Both lists are loaded before the target is written, so a broken transmit file does not leave
    // an export holding the receive rows alone.
    const FrameListLoad receive = load_frame_list(files.receive, receive_schema());
    if (!loaded_or_missing(receive.status))
        return fail("export-lists", files.receive.filename().string() + ": " + receive.message, ExitStatus::FileError);
    const FrameListLoad transmit = load_frame_list(files.transmit, transmit_schema());
    if (!loaded_or_missing(transmit.status))
        return fail("export-lists", files.transmit.filename().string() + ": " + transmit.message,
                    ExitStatus::FileError);
    // Used as given: a relative path starts from the current directory, not from the project
    // folder.
    const fs::path target = call.args[1];
    const WriteResult written = write_file_atomic(target, lists_csv(receive.list, transmit.list));
    if (!written) return fail("export-lists", written.error, ExitStatus::FileError);
    std::cout << "Wrote " << target.string() << " (" << receive.list.used_rows() << " receive, "
              << transmit.list.used_rows() << " transmit rows)\n";
    return ExitStatus::Ok;
}

ExitStatus run_import_lists(const SubCommandCall& call)
{
    const fs::path project = call.args[0];
    const fs::path source = call.args[1];
    std::string text;
    if (!read_file(source, text, kCsvBytesMax))
        return fail("import-lists", "cannot read " + source.string() + " (missing, unreadable, or over 1 MiB)",
                    ExitStatus::FileError);
    // The whole text is converted before either project file is touched, so an error in one list
    // also keeps the other from being written.
    const ListsFromCsv lists = lists_from_csv(text, english());
    if (lists.error) return fail("import-lists", source.filename().string() + ": " + *lists.error, ExitStatus::NotCorrect);

    // Both files, each atomically; when the second cannot be written the first
    // gets its earlier bytes back, so the project never holds half an import.
    const ProjectFiles files = ProjectFiles::in_folder(project);
    std::string before;
    // Has to be read before the first save replaces the file. had_receive later chooses between
    // writing these bytes back and removing the new file.
    const bool had_receive = read_file(files.receive, before, kCsvBytesMax * 64);
    std::string error;
    // No restoring is needed on this failure, because the transmit file has not been touched yet.
    if (!save_frame_list(files.receive, lists.receive, error)) return fail("import-lists", error, ExitStatus::FileError);
    if (!save_frame_list(files.transmit, lists.transmit, error)) {
        // With an error code remove() does not throw, so the message of the failed save still
        // reaches the user.
        std::error_code ec;
        if (had_receive) write_file_atomic(files.receive, before);
        else fs::remove(files.receive, ec);
        return fail("import-lists", error, ExitStatus::FileError);
    }
    std::cout << "Wrote " << files.receive.string() << " (" << lists.receive.used_rows() << " rows) and "
              << files.transmit.string() << " (" << lists.transmit.used_rows() << " rows)\n";
    print_check(project);
    return ExitStatus::Ok;
}
