#pragma once
#include <QString>

class QWidget;

// The tool's message boxes, injected so that window tests read every text
// and script every answer instead of meeting a real modal box.
class ToolMessages {
public:
    virtual ~ToolMessages() = default;
    // Error sign, one OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Yes and No; true for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // A file to open, starting at `start`; empty when the user cancelled.
    virtual QString open_file(QWidget* parent, const QString& caption, const QString& start) = 0;
};

class QtToolMessages final : public ToolMessages {
public:
    void error(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    QString open_file(QWidget* parent, const QString& caption, const QString& start) override;
};
