#pragma once
#include <QString>
#include <string>

class QObject;
class QTranslator;

// Qt's own texts (the Yes, No, OK and Cancel of message boxes, the file
// dialog) in the program's language, from Qt's translations installed on
// the system. A language without one keeps Qt's English texts.
class StandardTexts {
public:
    explicit StandardTexts(QObject* owner);
    // Installs the translation for `language` (a language file's name) in
    // place of the previous one; true when one was found and installed.
    bool use(const std::string& language);
    // Where Qt's translations are looked for.
    static QString folder();

private:
    QTranslator* translator_;
    bool installed_ = false;
};
