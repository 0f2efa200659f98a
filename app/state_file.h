#pragma once
// The main window's bounds and last folder, kept in STATE.INI (see state_location.h).

#include "toolkit/ini_file.h"

class TfrmMain;

// Reads STATE.INI and applies bounds and folder to the window being created.
void RestoreState(TfrmMain& form);
// Writes the window's last normal bounds and the current folder to STATE.INI.
// writer: how the contents reach the disk (empty: straight into the file).
void SaveState(const TfrmMain& form, const TIniFile::TContentsWriter& writer = {});
