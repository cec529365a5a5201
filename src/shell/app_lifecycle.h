#pragma once

// A request to stop made while windows are created or shown lets the pending steps
// finish and ends the message loop before any menu command runs.
void RequestStop();
bool StopRequested();
void ResetStopRequest();

// Ends the program at once after an unrecoverable error (a missing resource file).
// Tests replace the ending with one of their own.
[[noreturn]] void EndProgramNow();
void SetProgramEnding(void (*ending)());
