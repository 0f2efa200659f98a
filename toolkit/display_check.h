#pragma once
// Without a display to open windows on, Qt aborts with a core dump and advises
// reinstalling. Call first thing in main(): such a start then prints one clear
// line on stderr and exits with status 1.
void ExitCleanlyWithoutDisplay(const char* argv0);
