#include "toolkit/accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/image.h"
#include "toolkit/panel.h"
#include "toolkit/tool_bar.h"

void SetHint(QWidget* element, const QString& hint) {
    const bool namedByHint = element->accessibleName().isEmpty() || element->accessibleName() == element->toolTip();
    element->setToolTip(hint);
    element->setAccessibleDescription(hint);
    if (namedByHint)
        element->setAccessibleName(hint);
}

namespace {

QAccessible::Role RoleOf(QWidget* widget) {
    if (!widget)
        return QAccessible::NoRole;
    if (auto* form = qobject_cast<TForm*>(widget))
        return form->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
    if (qobject_cast<TImage*>(widget))
        return QAccessible::Graphic;
    if (dynamic_cast<TToolBar*>(widget))
        return QAccessible::ToolBar;
    if (dynamic_cast<TToolBar*>(widget->parentWidget()) && !qobject_cast<QAbstractButton*>(widget))
        return QAccessible::Separator;
    if (dynamic_cast<TPanel*>(widget))
        return widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() ? QAccessible::Separator
                                                                                      : QAccessible::Pane;
    return QAccessible::NoRole;
}

// One of our elements, or a plain widget. Its role is looked up when asked:
// an element may be asked for while it is being built (a child of a disabled
// panel is, by Qt itself), before it is what it becomes, and a panel may
// still be without its children.
// A picture box with a click handler can be pressed as a click on it does:
// screen readers offer that to users who cannot point.
class TAccessibleElement : public QAccessibleWidget {
public:
    explicit TAccessibleElement(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        const QAccessible::Role role = RoleOf(widget());
        return role == QAccessible::NoRole ? QAccessibleWidget::role() : role;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Clickable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && Clickable()) {
            TImage* box = Box();
            RunHandler(box, box->OnClick, box);
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

private:
    TImage* Box() const { return qobject_cast<TImage*>(widget()); }
    bool Clickable() const { return Box() && Box()->OnClick; }
};

// Asked for each class of an object from the most derived one up; the first
// answer counts. Qt's own widgets keep Qt's interfaces; ours, and whatever is
// still a plain widget when asked, get this one.
QAccessibleInterface* AccessibleElement(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || (className != QLatin1String("QWidget") && RoleOf(widget) == QAccessible::NoRole))
        return nullptr;
    return new TAccessibleElement(widget);
}

}  // namespace

void InstallAccessibleElements() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(AccessibleElement);
}
