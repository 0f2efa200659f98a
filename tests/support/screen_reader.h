#pragma once
// What a screen reader finds: the program's windows walked through Qt's
// accessibility interface, as the desktop's accessibility bridge walks them.
// The interfaces answer whether or not a bridge is running. (None runs on the
// offscreen platform: QAccessible::isActive() stays false there, and the
// change events elements send reach no update handler.)

#include <QAccessible>
#include <QString>
#include <vector>

class QObject;
class QWidget;

struct SpokenElement {
    QObject* object = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
};

// What is said of object itself.
SpokenElement Speak(QObject* object);

// window and every element below it, parents before children, in the order
// of the interface's children.
std::vector<SpokenElement> WalkAccessible(QWidget* window);

// The element walked for object, or an empty one (NoRole) when the walk does
// not reach it.
SpokenElement Reached(const std::vector<SpokenElement>& walk, const QObject* object);

// Every name the walk hears, in walk order.
QStringList Names(const std::vector<SpokenElement>& walk);
