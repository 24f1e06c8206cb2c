/*
 * Stands in for the user. A question or file dialog is first recorded in shown and then takes the
 * front of its answer queue, so a test must queue its answers before the code asks. The text lists
 * are built from shown on each call and keep its order.
 */
#include "support/ui/recording_dialogs.h"

bool RecordingDialogs::question(QWidget*, const QString& text)
{
    shown.push_back({Shown::Question, text});
    // With a single true queued, the first question gets yes and the second gets no.
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> RecordingDialogs::save_file(QWidget*, const QString& caption,
                                                   const QString& folder, const QString& filter)
{
    shown.push_back({Shown::SaveFile, caption});
    last_save_folder = folder;
    last_save_filter = filter;
    // Stays empty when nothing is queued. A queued empty value cancels too, so a script can cancel
    // one dialog and name a file in the next.
    std::optional<QString> answer;
    if (!save_answers.empty()) {
        answer = std::move(save_answers.front());
        save_answers.pop_front();
    }
    return answer;
}

QStringList RecordingDialogs::texts() const
{
    QStringList all;
    for (const auto& s : shown) all << s.text;
    return all;
}

QStringList RecordingDialogs::errors() const
{
    QStringList all;
    for (const auto& s : shown)
        if (s.kind == Shown::Error) all << s.text;
    return all;
}

QStringList RecordingDialogs::questions() const
{
    QStringList all;
    for (const auto& s : shown)
        if (s.kind == Shown::Question) all << s.text;
    return all;
}
