#pragma once
// Whether Caps Lock and Num Lock are on, where the display tells it cheaply.

struct KeyLocks {
  bool known = false;  // false where the platform cannot tell (offscreen, Wayland)
  bool caps = false;
  bool num = false;
};

// Reads the keyboard's lock indicators from the X server; nothing elsewhere.
KeyLocks ReadKeyLocks();
