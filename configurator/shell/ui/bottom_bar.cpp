/*
 * Builds the button strip of a dialog from fixed pixel positions, not a layout, so a window that
 * changes size has to call place_bottom_bar again.
 */
#include "configurator/shell/ui/bottom_bar.h"

#include <QFrame>
#include <QPushButton>

QFrame* make_bottom_bar(QWidget* window)
{
    auto* bar = new QFrame(window);
    bar->setObjectName(QStringLiteral("Panel_Bottom"));
    bar->setFrameShape(QFrame::StyledPanel);
    place_bottom_bar(bar, window);
    return bar;
}

void place_bottom_bar(QFrame* bar, const QWidget* window)
{
    bar->setGeometry(0, window->height() - kBottomBarHeight, window->width(), kBottomBarHeight);
}

QPushButton* make_bar_button(QFrame* bar, const char* name, int x)
{
    auto* button = new QPushButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    // Starting at y 6, the 28-pixel button leaves 6 pixels free below it in the 40-pixel strip.
    button->setGeometry(x, 6, 110, 28);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
