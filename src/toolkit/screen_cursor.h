#pragma once

// One program-wide cursor state, as the screens expect: set busy (hourglass) or
// normal; setting normal clears every busy request at once.
void SetBusyCursor(bool busy);
