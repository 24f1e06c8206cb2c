/*
 * Puts the window's errors, questions and file choices into modal Qt dialogs, so each call returns
 * only after the user has answered.
 */
#include "cantool/ui/tool_messages.h"

#include <QFileDialog>
#include <QMessageBox>

void QtToolMessages::error(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, QStringLiteral("Error"), text, QMessageBox::Ok);
}

bool QtToolMessages::question(QWidget* parent, const QString& text)
{
    // No is the preset button, so Enter declines; only an explicit Yes yields true.
    return QMessageBox::question(parent, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString QtToolMessages::open_file(QWidget* parent, const QString& caption, const QString& start)
{
    return QFileDialog::getOpenFileName(parent, caption, start,
                                        QStringLiteral("Firmware images (*.sim);;All files (*)"));
}
