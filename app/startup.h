#pragma once
// Start-up and shutdown of the program's four windows.

#include <QString>

#include "toolkit/ini_file.h"

// Where the program runs. Tests keep its folder in a temporary folder and
// interrupt state file writes.
struct TStartUpSite {
    QString programFolder;                  // empty: the running program's folder
    TIniFile::TContentsWriter stateWriter;  // empty: straight into the file
};

class TPictureEngine;

// Sets the title and creates frmMain (which sets the help file), frmAbout,
// frmSlide and frmTime in this order; the main window keeps its state in
// STATE.INI. The windows show pictures through engine, which outlives them.
void StartUp(TPictureEngine& engine, TStartUpSite site = {});

// Hides every window at once, then destroys the four windows in reverse order.
void ShutDown();

// Saves the main window's state now, as shutdown will: for a session that is
// ending and may not wait for shutdown.
void SaveStateNow();
