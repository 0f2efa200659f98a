/*
 * Places its children by hand, left to right. Each button or separator takes the next free x in
 * nextLeft_ and then advances it by its own width, so the order of the calls decides the order on
 * screen.
 */
#include "toolkit/tool_bar.h"

#include <QPainter>
#include <QToolButton>

#include "toolkit/accessible.h"

TToolBar::TToolBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QToolButton* TToolBar::AddButton(const QString& name, const QIcon& glyph, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(glyph);
    button->setIconSize(QSize(16, 16));
    SetHint(button, hint);
    // For example, after two buttons and an 8-pixel separator, the next button lands at x = 23 +
    // 23 + 8 = 54.
    button->setGeometry(nextLeft_, ButtonTop, ButtonWidth, ButtonHeight);
    nextLeft_ += ButtonWidth;
    return button;
}

QWidget* TToolBar::AddSeparator(const QString& name, int width) {
    auto* separator = new QWidget(this);
    separator->setObjectName(name);
    separator->setGeometry(nextLeft_, ButtonTop, width, ButtonHeight);
    nextLeft_ += width;
    return separator;
}

// A Mid line at y 0 and a Light line at y 1 over the Button-coloured fill give the etched top
// edge.
void TToolBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
}
