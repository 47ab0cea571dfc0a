// The window's first size: the picture is shown at 4:3, as the monitors of
// its day showed 320x200, so the window is the largest 4:3 one that fits.
#pragma once

struct window_size {
  int w;
  int h;
};

// The largest 4:3 client area (width a multiple of 4) that, with the
// `frame_w` x `frame_h` pixels of decorations around it, fits `avail_w` x
// `avail_h`; never smaller than 320x240.
constexpr window_size fit_window(int avail_w, int avail_h, int frame_w, int frame_h) {
  const int room_w = avail_w - frame_w;
  const int room_h = avail_h - frame_h;
  int w = room_w < room_h * 4 / 3 ? room_w : room_h * 4 / 3;
  w -= w % 4;
  if (w < 320) w = 320;
  return {w, w * 3 / 4};
}
