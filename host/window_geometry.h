#pragma once

struct WindowPoint {
  int x = 0;
  int y = 0;
};

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowRect&) const = default;
};

// The screen rectangle of a window asked for in logical pixels (96 per inch) on a monitor of `dpi`; each product is
// truncated toward zero, so 10 logical pixels at 120 dpi are 12.
WindowRect scaledWindowRect(WindowPoint origin, WindowSize size, unsigned dpi);
