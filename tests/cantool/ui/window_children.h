#pragma once
#include <QLabel>
#include <QWidget>

// Controls of a window by their object names, as the product names them.
template <typename T = QWidget>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

inline QString text_of(QWidget& w, const char* name)
{
    return child<QLabel>(w, name)->text();
}
