#pragma once
// Where the program keeps its files and how its state file reaches the disk.
// The program runs with the defaults; tests keep the program folder in a
// temporary folder and interrupt state file writes.

#include <QString>

#include "toolkit/ini_file.h"

struct TProgramSite {
    QString programFolder;                  // empty: the running program's folder
    TIniFile::TContentsWriter stateWriter;  // empty: straight into the file
};
