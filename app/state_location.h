#pragma once
// Where STATE.INI lives: next to the program when a file is already kept there
// and the folder is writable (a portable or per-user install), otherwise in
// the user's configuration folder, so that a system-wide install still keeps
// the window bounds and the last folder.

#include <QString>

// The user's configuration folder for this program: $XDG_CONFIG_HOME/quimbly,
// or ~/.config/quimbly when XDG_CONFIG_HOME is unset, empty or relative.
QString UserStateFolder();

// Full path of the state file for the program folder programFolder (with or
// without its final "/").
QString StateFilePath(const QString& programFolder);

// Creates the folder of statePath when it is missing (private to the user, as
// configuration folders are). A failure is left to the write that follows.
void PrepareStateFolder(const QString& statePath);
