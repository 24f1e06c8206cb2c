#include "configurator/shell/ui/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

void QtDialogs::error(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, QStringLiteral("Error"), text, QMessageBox::Ok);
}

void QtDialogs::information(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, QStringLiteral("Information"), text, QMessageBox::Ok);
}

bool QtDialogs::question(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, QStringLiteral("Confirm"), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::save_file(QWidget* parent, const QString& caption,
                                            const QString& folder, const QString& filter)
{
    // Our own overwrite question follows, so the dialog must not ask its own.
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

void QtDialogs::open_url(const QString& url)
{
    QDesktopServices::openUrl(QUrl(url));
}
