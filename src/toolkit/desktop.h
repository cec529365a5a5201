#pragma once

// Shows the desktop: every window of the program is minimised, so the learner sees
// the desktop and can come back through the task bar.
void ShowDesktop();
