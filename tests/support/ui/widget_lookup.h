#pragma once
#include <QString>
#include <QWidget>

// The control of `parent` with this object name; a missing control ends the
// test at once with its name, instead of a null pointer crash later.
template <typename T>
T* child(QWidget* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found) qFatal("no control %s", qPrintable(name));
    return found;
}

template <typename T>
T* child(QWidget* parent, const char* name)
{
    return child<T>(parent, QString::fromLatin1(name));
}
