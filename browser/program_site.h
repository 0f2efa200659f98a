#pragma once
// What start-up hands the main window: where the program's files are and how
// the window's state is kept. The program's start-up fills it in; a window
// built without it keeps no state.

#include <QString>
#include <QStringView>
#include <functional>

class TfrmMain;

// The help file's name; it lies next to the program.
inline constexpr QStringView HelpFileName = u"Quimbly.hlp";

struct TProgramSite {
    QString programFolder;  // empty: the running program's folder
    // Run at the end of FormCreate, and by FormDestroy.
    std::function<void(TfrmMain&)> restoreState;
    std::function<void(TfrmMain&)> saveState;
};
