#pragma once
// What screen readers hear of the elements, through Qt's accessibility
// interface. A caption names its element by itself (a label's or button's
// text, a window's title); a hint is given with SetHint, which makes it the
// element's tooltip, description and, where nothing else names the element,
// its name, so that each text is written once where the element is built.
// Elements that show neither caption nor hint (panes, the strip) are named by
// the window with QWidget::setAccessibleName.

class QString;
class QWidget;

// Shows hint as element's tooltip and gives it as its accessible description;
// it is the element's accessible name too unless the element has been named
// otherwise (a name that came from the previous hint follows the new one).
void SetHint(QWidget* element, const QString& hint);

// Gives our own elements the roles screen readers announce: a window is a
// window or dialog; a picture box is a graphic, which can be pressed when it
// has a click handler; a panel is a pane, or a separator when it holds nothing
// and only draws its bevel; a tool bar is a tool bar and its gaps separators.
// Installed once, by the application object.
void InstallAccessibleElements();
