/*
 * One translator object serves for the whole lifetime: use() takes it out of the application,
 * loads the new language into it and installs it again.
 */
#include "configurator/shell/ui/standard_texts.h"

#include "configurator/shell/language_list.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

StandardTexts::StandardTexts(QObject* owner) : translator_(new QTranslator(owner)) {}

QString StandardTexts::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool StandardTexts::use(const std::string& language)
{
    if (installed_) QCoreApplication::removeTranslator(translator_);
    // Cleared before the lookups, so that after either failing return the next call does not try
    // to remove a translator that is not installed.
    installed_ = false;
    const std::optional<std::string> locale = standard_texts_locale(language);
    if (!locale) return false;
    if (!translator_->load(QLocale(QString::fromStdString(*locale)), QStringLiteral("qtbase"), QStringLiteral("_"),
                           folder()))
        return false;
    installed_ = QCoreApplication::installTranslator(translator_);
    return installed_;
}
