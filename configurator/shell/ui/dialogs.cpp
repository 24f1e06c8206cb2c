/*
 * Shows the message boxes and the save dialog through Qt. Titles are looked up at each call, so a
 * box opened after a language change has the new title. The table is held by plain pointer and
 * must outlive these calls.
 */
#include "configurator/shell/ui/dialogs.h"

#include "configurator/lang/lang_table.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

QString Dialogs::box_text(Txt entry, const char* english) const
{
    // Before use_texts is called there is no table, and the English title stands in.
    if (!texts_) return QString::fromUtf8(english);
    const std::string& t = texts_->text(entry);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

void QtDialogs::error(QWidget* parent, const QString& message)
{
    QMessageBox::critical(parent, box_text(Txt::BoxErrorTitle, "Error"), message, QMessageBox::Ok);
}

void QtDialogs::information(QWidget* parent, const QString& message)
{
    QMessageBox::information(parent, box_text(Txt::BoxInformationTitle, "Information"), message, QMessageBox::Ok);
}

bool QtDialogs::question(QWidget* parent, const QString& message)
{
    // No is the default button, so a stray Enter does not confirm; an answer other than Yes counts
    // as false.
    return QMessageBox::question(parent, box_text(Txt::BoxQuestionTitle, "Confirm"), message,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::save_file(QWidget* parent, const QString& caption,
                                            const QString& folder, const QString& filter)
{
    // Our own overwrite question follows, so the dialog must not ask its own.
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    // Qt reports a cancelled dialog as an empty string, which becomes nullopt for the caller.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

void QtDialogs::open_url(const QString& url)
{
    QDesktopServices::openUrl(QUrl(url));
}
