#pragma once
#include <QString>
#include <optional>

#include "configurator/lang/txt.h"

class LangTable;
class QWidget;

// Every message box and file dialog of the configurator goes through here, so
// that window tests can read each text and script each answer.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Error sign, one OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Information sign, one OK button.
    virtual void information(QWidget* parent, const QString& text) = 0;
    // Question with Yes and No; true for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // File-save dialog; nothing when cancelled. `folder` is the folder to
    // start in, or a file in it to offer by name. `filter` in Qt's form,
    // e.g. "Generic Station Description (*.gsd)".
    virtual std::optional<QString> save_file(QWidget* parent, const QString& caption,
                                             const QString& folder, const QString& filter) = 0;
    // Hands a web address to the system's URL handler.
    virtual void open_url(const QString& url) = 0;

    // The boxes' titles follow this string table from now on (the program's
    // own, which a language change refills); without one they are English.
    void use_texts(const LangTable* table) { texts_ = table; }

protected:
    // Entry `entry` of the table, or `english` without a table.
    QString box_text(Txt entry, const char* english) const;

private:
    const LangTable* texts_ = nullptr;
};

// The real boxes.
class QtDialogs final : public Dialogs {
public:
    void error(QWidget* parent, const QString& text) override;
    void information(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    std::optional<QString> save_file(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) override;
    void open_url(const QString& url) override;
};
