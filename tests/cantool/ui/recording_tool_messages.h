#pragma once
#include "cantool/ui/tool_messages.h"

#include <QStringList>
#include <deque>

// Records every box of the update tool's window; questions are answered from
// a script (No when it runs out).
class RecordingToolMessages final : public ToolMessages {
public:
    QStringList errors;
    QStringList questions;
    std::deque<bool> answers;
    QStringList files_offered;  // the start of every file choice
    std::deque<QString> files;  // the scripted choices (cancel when it runs out)

    void error(QWidget*, const QString& text) override { errors << text; }
    bool question(QWidget*, const QString& text) override
    {
        questions << text;
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    QString open_file(QWidget*, const QString&, const QString& start) override
    {
        files_offered << start;
        if (files.empty()) return {};
        const QString f = files.front();
        files.pop_front();
        return f;
    }
};
