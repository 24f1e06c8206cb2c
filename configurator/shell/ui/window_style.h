#pragma once
#include <QString>
#include <QWidget>
#include <string>

class QDialog;
class QLabel;
class QWidget;

// The look shared by every configurator window: background F8F7ED, Verdana
// 11 px, and a title area with the software code large and grey and the
// window's description below it in grey bold.
struct TitleArea {
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
};

void apply_window_style(QWidget* window);

// Places a top-level window, frame included, in the middle of its screen's
// free area (availableGeometry: panels and docks left out); one larger than
// that area starts at its top-left corner.
void centre_on_screen(QWidget* window);

// Creates L_SW_Code at (16, 8) and L_SW_Desc at (16, 42) as children of `window`.
TitleArea make_title_area(QWidget* window, const QString& sw_code);

// A resizable modal window of tables (the frame lists, the data map): its
// flags and look, and its title panel "P_Title" (69 px high) holding the
// title area; the caller puts the panel in its layout.
struct TitlePanel {
    QWidget* panel = nullptr;
    TitleArea area;
};
TitlePanel set_up_table_window(QDialog* window, const QString& sw_code);

// A control with the object name the product gives it (tests find controls
// by it), placed at (left, top) and, when a width is given, sized too.
template <class W>
W* make_control(QWidget* parent, const char* name, int left, int top, int width = -1, int height = -1)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (width < 0) {
        w->move(left, top);
    } else {
        w->setGeometry(left, top, width, height);
    }
    return w;
}

// UTF-8 text of the logic layer to a Qt string.
inline QString qs(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }
