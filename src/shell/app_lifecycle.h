#pragma once

// A request to stop made while windows are created or shown lets the pending steps
// finish and ends the message loop before any menu command runs.
void RequestStop();
bool StopRequested();
void ResetStopRequest();
