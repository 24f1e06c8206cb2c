#include "configurator/shell/ui/window_style.h"

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void apply_window_style(QWidget* window)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0xF8, 0xF7, 0xED));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    window->setFont(font);
}

TitleArea make_title_area(QWidget* window, const QString& sw_code)
{
    TitleArea area;
    area.L_SW_Code = new QLabel(sw_code, window);
    area.L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
    QFont big = area.L_SW_Code->font();
    big.setPixelSize(32);
    area.L_SW_Code->setFont(big);
    area.L_SW_Code->setStyleSheet(QStringLiteral("color: grey;"));
    area.L_SW_Code->move(16, 8);
    area.L_SW_Code->adjustSize();

    area.L_SW_Desc = new QLabel(window);
    area.L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
    QFont bold = area.L_SW_Desc->font();
    bold.setBold(true);
    area.L_SW_Desc->setFont(bold);
    area.L_SW_Desc->setStyleSheet(QStringLiteral("color: grey;"));
    area.L_SW_Desc->move(16, 42);
    return area;
}

TitlePanel set_up_table_window(QDialog* window, const QString& sw_code)
{
    window->setModal(true);
    window->setSizeGripEnabled(true);
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    apply_window_style(window);
    TitlePanel top;
    top.panel = new QWidget(window);
    top.panel->setObjectName(QStringLiteral("P_Title"));
    top.panel->setFixedHeight(69);
    top.area = make_title_area(top.panel, sw_code);
    return top;
}

void centre_on_screen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen) return;
    // The frame the user sees is centred, not only the inside: move() places
    // the frame's corner, and the frame's margins are known once the window
    // has its platform window (otherwise they count as none).
    const QRect area = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    // A window larger than the free area keeps its title bar and left edge
    // on the screen rather than its middle.
    window->move(area.x() + std::max(0, (area.width() - frame.width()) / 2),
                 area.y() + std::max(0, (area.height() - frame.height()) / 2));
}
