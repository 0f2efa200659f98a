/*
 * Collects what Qt's accessibility interfaces report for widgets. Said copies an interface's
 * object, role, name and description, and Walk gathers these depth first, parents before children.
 * Reached and Names then read the flat list a walk produced.
 */
#include "tests/support/screen_reader.h"

#include <QStringList>
#include <QWidget>

namespace {

SpokenElement Said(QAccessibleInterface* iface) {
    return {iface->object(), iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description)};
}

void Walk(QAccessibleInterface* iface, std::vector<SpokenElement>& out, int depth) {
    out.push_back(Said(iface));
    // Elements at depth 65 are still recorded, but their children are not visited, which bounds
    // the walk.
    if (depth > 64)
        return;  // a cycle would be a fault of its own; the walk stays finite
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i))
            Walk(child, out, depth + 1);
}

}  // namespace

SpokenElement Speak(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? Said(iface) : SpokenElement{};
}

std::vector<SpokenElement> WalkAccessible(QWidget* window) {
    std::vector<SpokenElement> walk;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window))
        Walk(iface, walk, 0);
    return walk;
}

SpokenElement Reached(const std::vector<SpokenElement>& walk, const QObject* object) {
    // Returns the first match. object is checked so that a null pointer never matches an element
    // whose interface had no object.
    for (const SpokenElement& element : walk)
        if (element.object == object && object)
            return element;
    return {};
}

QStringList Names(const std::vector<SpokenElement>& walk) {
    QStringList names;
    for (const SpokenElement& element : walk)
        names << element.name;
    return names;
}
