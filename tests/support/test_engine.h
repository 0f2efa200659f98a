#pragma once
// The decoding engine of a test program: made by its main after the
// application object, ended before it, as the program does. Tests that need
// an engine in a state of their own make their own.

class TPictureEngine;

TPictureEngine& TestEngine();
// Made by main (gui_main.cpp) for the program's run.
void SetTestEngine(TPictureEngine* engine);
