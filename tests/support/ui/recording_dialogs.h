#pragma once
#include "configurator/shell/ui/dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

// The test version of the message boxes: records every text in order and
// answers questions and file dialogs from scripted queues.
class RecordingDialogs final : public Dialogs {
public:
    struct Shown {
        enum Kind { Error, Information, Question, SaveFile } kind;
        QString text;
    };

    std::vector<Shown> shown;
    std::deque<bool> answers;                         // questions; No when empty
    std::deque<std::optional<QString>> save_answers;  // file dialogs; cancelled when empty
    QStringList opened_urls;
    QString last_save_folder, last_save_filter;

    void error(QWidget*, const QString& text) override { shown.push_back({Shown::Error, text}); }
    void information(QWidget*, const QString& text) override { shown.push_back({Shown::Information, text}); }
    bool question(QWidget*, const QString& text) override;
    std::optional<QString> save_file(QWidget*, const QString& caption, const QString& folder,
                                     const QString& filter) override;
    void open_url(const QString& url) override { opened_urls << url; }

    QStringList texts() const;
    QStringList errors() const;
    QStringList questions() const;
    void clear() { shown.clear(); }
};
