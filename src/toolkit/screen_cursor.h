#pragma once

// One program-wide cursor state, as the screens expect: set busy (hourglass) or
// normal; setting normal clears every busy request at once.
void SetBusyCursor(bool busy);

// The hourglass for the life of a scope, however it ends.
struct BusyCursor {
  BusyCursor() { SetBusyCursor(true); }
  ~BusyCursor() { SetBusyCursor(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};
