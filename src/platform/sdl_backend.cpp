// The real machine: an SDL2 window showing the palette screen, SDL keyboard
// and mouse events turned into what the PC's keyboard and mouse driver gave.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/platform_internal.h"
#include "platform/sdl_library.h"
#include "platform/window_fit.h"

using plat::sdl;

namespace {
// These three are null while no window is open, and sdl_close_window puts them back to null.
// video_up is separate: it says that SDL's video subsystem runs, with or without a window.
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;  // 320x200, the screen through the palette
SDL_Texture* sharp = nullptr;    // integer-scaled copy, smoothed once to the window size
int sharp_factor = 0;
bool video_up = false;
// The picture's place in renderer pixels, set by layout(). sdl_refresh draws into it and
// mouse_to_driver maps back out of it, so both must use the same rectangle.
SDL_Rect view{0, 0, 1280, 960};
bool fullscreen = false;
SDL_Rect windowed{0, 0, 0, 0};  // where the window was before it went fullscreen

// A PC make code and whether the 0xE0 prefix goes before it. A scan of 0 means the key has no PC
// counterpart here.
struct key_code {
  uint8_t scan;
  bool extended;
};

// Maps by key position, not by the character the host's layout gives. SDL numbers 1 to 9 and then
// 0 in a row, as the PC does with 2 to 11, and F1 to F10 match 59 to 68 the same way, so those two
// ranges need just an offset.
key_code pc_key(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return {static_cast<uint8_t>(2 + (s - SDL_SCANCODE_1)), false};
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return {static_cast<uint8_t>(59 + (s - SDL_SCANCODE_F1)), false};
  // The two tables run in parallel, in the order of the keyboard's rows: 'a' is at index 10 of
  // letters, and letter_codes[10] is 30. A change to one needs the same change in the other.
  static const char* const letters = "qwertyuiop" "asdfghjkl" "zxcvbnm";
  static const uint8_t letter_codes[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                         33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    char c = static_cast<char>('a' + (s - SDL_SCANCODE_A));
    const char* at = std::strchr(letters, c);
    return {letter_codes[at - letters], false};
  }
  switch (s) {
    case SDL_SCANCODE_ESCAPE: return {1, false};
    case SDL_SCANCODE_MINUS: return {12, false};
    case SDL_SCANCODE_EQUALS: return {13, false};
    case SDL_SCANCODE_BACKSPACE: return {14, false};
    case SDL_SCANCODE_TAB: return {15, false};
    case SDL_SCANCODE_LEFTBRACKET: return {26, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {27, false};
    case SDL_SCANCODE_RETURN: return {28, false};
    case SDL_SCANCODE_LCTRL: return {29, false};
    case SDL_SCANCODE_SEMICOLON: return {39, false};
    case SDL_SCANCODE_APOSTROPHE: return {40, false};
    case SDL_SCANCODE_GRAVE: return {41, false};
    case SDL_SCANCODE_LSHIFT: return {42, false};
    case SDL_SCANCODE_BACKSLASH: return {43, false};
    case SDL_SCANCODE_COMMA: return {51, false};
    case SDL_SCANCODE_PERIOD: return {52, false};
    case SDL_SCANCODE_SLASH: return {53, false};
    case SDL_SCANCODE_RSHIFT: return {54, false};
    case SDL_SCANCODE_KP_MULTIPLY: return {55, false};
    case SDL_SCANCODE_LALT: return {56, false};
    case SDL_SCANCODE_SPACE: return {57, false};
    case SDL_SCANCODE_CAPSLOCK: return {58, false};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {69, false};
    case SDL_SCANCODE_SCROLLLOCK: return {70, false};
    case SDL_SCANCODE_KP_7: return {71, false};
    case SDL_SCANCODE_KP_8: return {72, false};
    case SDL_SCANCODE_KP_9: return {73, false};
    case SDL_SCANCODE_KP_MINUS: return {74, false};
    case SDL_SCANCODE_KP_4: return {75, false};
    case SDL_SCANCODE_KP_5: return {76, false};
    case SDL_SCANCODE_KP_6: return {77, false};
    case SDL_SCANCODE_KP_PLUS: return {78, false};
    case SDL_SCANCODE_KP_1: return {79, false};
    case SDL_SCANCODE_KP_2: return {80, false};
    case SDL_SCANCODE_KP_3: return {81, false};
    case SDL_SCANCODE_KP_0: return {82, false};
    case SDL_SCANCODE_KP_PERIOD: return {83, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return {86, false};
    case SDL_SCANCODE_F11: return {87, false};
    case SDL_SCANCODE_F12: return {88, false};
    // The grey keys send a 0xE0 prefix before their keypad twin's code.
    case SDL_SCANCODE_RCTRL: return {29, true};
    case SDL_SCANCODE_RALT: return {56, true};
    case SDL_SCANCODE_KP_ENTER: return {28, true};
    case SDL_SCANCODE_KP_DIVIDE: return {53, true};
    case SDL_SCANCODE_HOME: return {71, true};
    case SDL_SCANCODE_UP: return {72, true};
    case SDL_SCANCODE_PAGEUP: return {73, true};
    case SDL_SCANCODE_LEFT: return {75, true};
    case SDL_SCANCODE_RIGHT: return {77, true};
    case SDL_SCANCODE_END: return {79, true};
    case SDL_SCANCODE_DOWN: return {80, true};
    case SDL_SCANCODE_PAGEDOWN: return {81, true};
    case SDL_SCANCODE_INSERT: return {82, true};
    case SDL_SCANCODE_DELETE: return {83, true};
    default: return {0, false};
  }
}

// Keys without a PC code are dropped here, so host_key is not called with a scan of 0.
void send_key(SDL_Scancode s, bool down) {
  key_code k = pc_key(s);
  if (k.scan != 0) plat::host_key(k.scan, k.extended, down);
}

// The largest 4:3 rectangle that fits the window, centred.
void layout() {
  int w = 0, h = 0;
  sdl.GetRendererOutputSize(renderer, &w, &h);
  // A window with no area keeps its old view, which mouse_to_driver divides by.
  if (w <= 0 || h <= 0) return;
  // Full width is tried first, then full height if that is too tall. A 1920x1080 output would need
  // 1440 rows, so it gets 1440x1080 with bars of 240 pixels left and right.
  int vw = w, vh = w * 3 / 4;
  if (vh > h) {
    vh = h;
    vw = h * 4 / 3;
  }
  view = {(w - vw) / 2, (h - vh) / 2, vw, vh};
  // Rounded up, so that within the limit of 8 the last step to the window shrinks the copy or
  // keeps its height: 960 rows give factor 5, a copy 1000 rows high.
  int factor = (vh + SCREEN_H - 1) / SCREEN_H;
  if (factor < 1) factor = 1;
  if (factor > 8) factor = 8;
  if (factor != sharp_factor) {
    if (sharp) sdl.DestroyTexture(sharp);
    sharp = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              SCREEN_W * factor, SCREEN_H * factor);
    if (sharp) sdl.SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
    // Stored even if the texture could not be made. sdl_refresh then draws the picture straight to
    // the window, and another attempt waits for a different factor.
    sharp_factor = factor;
  }
}

// Until the window manager has framed the window its decorations are a guess;
// once they are known the window is fitted again, once.
constexpr int TITLE_GUESS = 40;
SDL_Rect usable{0, 0, 0, 0};
// True until a window is opened, so that fit_to_frame does nothing before then; sdl_open_window
// clears it.
bool frame_known = true;

// Called once at opening and again on each window event until the borders are known. Borders that
// are all zero count as not known yet. The new position is that of the area inside the frame,
// hence the added left and top: in a usable width of 1920 at 0 with no side borders, a window 1280
// wide goes to x 320.
void fit_to_frame() {
  if (frame_known || fullscreen) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (sdl.GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 || top + bottom + left + right == 0) return;
  frame_known = true;
  const window_size size = fit_window(usable.w, usable.h, left + right, top + bottom);
  sdl.SetWindowSize(window, size.w, size.h);
  sdl.SetWindowPosition(window, usable.x + left + (usable.w - left - right - size.w) / 2,
                        usable.y + top + (usable.h - top - bottom - size.h) / 2);
}

// Alt+Enter. Our own state, not the window's flags: some window managers
// report the change late or refuse it, and some leave the window at the
// screen's size when it comes back, so its place and size are restored.
void toggle_fullscreen() {
  if (!fullscreen) {
    // Read before the switch, as afterwards these calls could report the fullscreen size.
    sdl.GetWindowPosition(window, &windowed.x, &windowed.y);
    sdl.GetWindowSize(window, &windowed.w, &windowed.h);
    if (sdl.SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      std::fprintf(stderr, "tankfall: no fullscreen: %s\n", sdl.GetError());
      // A refused switch leaves `fullscreen` false, so the next Alt+Enter tries again.
      return;
    }
    fullscreen = true;
  } else {
    sdl.SetWindowFullscreen(window, 0);
    fullscreen = false;
    if (windowed.w > 0) {
      sdl.SetWindowSize(window, windowed.w, windowed.h);
      sdl.SetWindowPosition(window, windowed.x, windowed.y);
    }
  }
  // The view is worked out at once, without waiting for a size event.
  layout();
}

// Turns a window position into driver units, where x has two steps for each screen pixel. In a
// 1280x960 window filled by the view, the point 640,480 is screen pixel 160,100 and becomes
// 320,100.
void mouse_to_driver(int wx, int wy) {
  // Window points to renderer pixels (they differ on high-DPI displays).
  int ww = 1, wh = 1, rw = 1, rh = 1;
  sdl.GetWindowSize(window, &ww, &wh);
  sdl.GetRendererOutputSize(renderer, &rw, &rh);
  double px = (static_cast<double>(wx) * rw / ww - view.x) * SCREEN_W / view.w;
  double py = (static_cast<double>(wy) * rh / wh - view.y) * SCREEN_H / view.h;
  int x = static_cast<int>(px * 2), y = static_cast<int>(py);
  // Clamped before the motion is taken, so moving about in the black bars adds nothing past the
  // screen's edge. The motion adds up over several events until it is read.
  x = x < 0 ? 0 : x > 639 ? 639 : x;
  y = y < 0 ? 0 : y > 199 ? 199 : y;
  plat::mouse_dx += x - plat::mouse_x;
  plat::mouse_dy += y - plat::mouse_y;
  plat::mouse_x = x;
  plat::mouse_y = y;
}
}  // namespace

namespace {
// Reads the variable through SDL, so the library must be loaded. An unset variable counts as not
// asked for.
bool asked_for(const char* driver) {
  const char* wanted = sdl.getenv("SDL_VIDEODRIVER");
  return wanted && std::strcmp(wanted, driver) == 0;
}
}  // namespace

namespace plat {
// Has to succeed before sdl_open_window can. Once the video is up further calls return true at
// once; after a failure `error` holds the reason and video_up stays false.
bool sdl_init_video(char* error, int error_size) {
  if (video_up) return true;
  if (!sdl_load()) {
    std::snprintf(error, error_size, "SDL2 could not be loaded: %s", sdl_load_error());
    return false;
  }
  if (sdl.InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::snprintf(error, error_size, "%s", sdl.GetError());
    return false;
  }
  // SDL falls back to its invisible drivers when no desktop is reachable;
  // only someone who asked for one by name gets it.
  const char* driver = sdl.GetCurrentVideoDriver();
  const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (sdl.GetNumVideoDisplays() < 1 || (invisible && !asked_for(driver))) {
    std::snprintf(error, error_size, "no desktop display found: DISPLAY and WAYLAND_DISPLAY lead nowhere");
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  video_up = true;
  return true;
}

bool sdl_open_window() {
  if (window) return true;
  if (!video_up) return false;
  // Stands if both display queries fail. The second query gives the whole desktop, without leaving
  // out panels.
  usable = {0, 0, 1280, 960 + TITLE_GUESS};
  if (sdl.GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_DisplayMode mode;
    if (sdl.GetDesktopDisplayMode(0, &mode) == 0) usable = {0, 0, mode.w, mode.h};
  }
  // Placed by its frame's corner, as window managers place a new window.
  const window_size size = fit_window(usable.w, usable.h, 0, TITLE_GUESS);
  window = sdl.CreateWindow("Tankfall", usable.x + (usable.w - size.w) / 2,
                            usable.y + (usable.h - TITLE_GUESS - size.h) / 2, size.w, size.h,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return false;
  fullscreen = false;
  frame_known = false;
  // The frame may be known already; if not, sdl_pump tries again with later window events.
  fit_to_frame();
  // Drawing into `sharp` needs a renderer that supports target textures. The software renderer is
  // the fallback when no accelerated one can be had.
  renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    // The window must not stay behind: with `window` set, the next call would return true without
    // a renderer.
    sdl.DestroyWindow(window);
    window = nullptr;
    return false;
  }
  picture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_W,
                              SCREEN_H);
  // Nearest keeps the pixels hard-edged on the way into `sharp`; the smoothing is left to the step
  // after it.
  sdl.SetTextureScaleMode(picture, SDL_ScaleModeNearest);
  sdl.ShowCursor(SDL_DISABLE);
  // Makes `sharp` and the view, which the first refresh needs.
  layout();
  sdl_refresh();
  return true;
}

void sdl_close_window() {
  // Textures go before their renderer and the renderer before its window, because destroying a
  // renderer frees its textures too.
  if (sharp) sdl.DestroyTexture(sharp);
  if (picture) sdl.DestroyTexture(picture);
  if (renderer) sdl.DestroyRenderer(renderer);
  if (window) sdl.DestroyWindow(window);
  sharp = picture = nullptr;
  renderer = nullptr;
  window = nullptr;
  // Without this a new window of the same factor would get no `sharp`, as layout() makes one only
  // when the factor changes.
  sharp_factor = 0;
  fullscreen = false;
}

// Call sdl_close_window first: quitting the video subsystem destroys SDL's windows, and the
// pointers kept here are not cleared.
void sdl_shutdown() {
  if (video_up) sdl.QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  video_up = false;
}

uint64_t sdl_ticks() {
  // Real time runs from the start of the process, before any window exists.
  using clock = std::chrono::steady_clock;
  // Taken on the first call; later calls count from there. The steady clock does not jump when the
  // system time is set.
  static const clock::time_point start = clock::now();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - start).count();
  // Multiplied in 128 bits: at the PIT's rate of about 1.19 MHz, a 64-bit product of nanoseconds
  // would overflow after some four hours.
  return static_cast<uint64_t>(static_cast<unsigned __int128>(ns) * PIT_HZ / 1000000000u);
}

void sdl_show_cursor(bool on) {
  // The function pointers in `sdl` are null until it is loaded, so the check comes first.
  if (video_up) sdl.ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

// May itself be the first to load the library. If that fails there is no GetError to call, and the
// loader's reason is given instead.
const char* sdl_error_text() { return sdl_load() ? sdl.GetError() : sdl_load_error(); }

// Empties SDL's queue in one call, so several events can change the keys and the mouse before the
// game looks again.
void sdl_pump() {
  if (!video_up) return;
  SDL_Event e;
  while (sdl.PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: request_close(); break;
      case SDL_WINDOWEVENT:
        // Closing the last window also raises SDL_QUIT, so one click can request the close twice.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) request_close();
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && renderer) layout();
        fit_to_frame();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) host_focus_lost();
        break;
      case SDL_KEYDOWN:
        if ((e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT)) {
          // Held keys repeat, and without the check the window would flip back and forth. The
          // Enter press is not passed on to the game.
          if (!e.key.repeat && window) toggle_fullscreen();
          break;
        }
        // The keyboard's own repeat sends the make code again.
        send_key(e.key.keysym.scancode, true);
        break;
      case SDL_KEYUP: send_key(e.key.keysym.scancode, false); break;
      case SDL_MOUSEMOTION:
        if (renderer) mouse_to_driver(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Left is bit 1 and right is bit 2. Other buttons give 0, which leaves the state as it
        // was.
        int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (e.type == SDL_MOUSEBUTTONDOWN)
          mouse_buttons |= bit;
        else
          mouse_buttons &= ~bit;
        break;
      }
      default: break;
    }
  }
}

// Builds the colour table anew on each call, so a palette change shows even when no screen byte
// has changed.
void sdl_refresh() {
  if (!renderer || !picture) return;
  uint32_t lut[256];
  for (int i = 0; i < 256; i++) {
    const uint8_t* e = palette[i];
    // Widens a 6-bit palette level to 8 bits by repeating its top bits at the bottom: 63 becomes
    // 255 and 0 stays 0, where a plain shift would stop at 252.
    auto up = [](uint8_t c) { return static_cast<uint32_t>((c << 2) | (c >> 4)); };
    lut[i] = 0xFF000000u | up(e[0]) << 16 | up(e[1]) << 8 | up(e[2]);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (sdl.LockTexture(picture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < SCREEN_H; y++) {
      // Rows are stepped by pitch, in bytes, because the texture's rows may be longer than 320
      // pixels.
      uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* src = screen + y * SCREEN_W;
      for (int x = 0; x < SCREEN_W; x++) dst[x] = lut[src[x]];
    }
    sdl.UnlockTexture(picture);
  }
  sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
  // Paints the bars around the view black. If the lock failed, the copy below uses the picture as
  // it was.
  sdl.RenderClear(renderer);
  if (sharp) {
    // Nearest to an integer multiple, then one smooth step to the window:
    // crisp pixels without uneven rows.
    sdl.SetRenderTarget(renderer, sharp);
    sdl.RenderCopy(renderer, picture, nullptr, nullptr);
    // Back to the window before `sharp` is drawn, or it would be copied onto itself.
    sdl.SetRenderTarget(renderer, nullptr);
    sdl.RenderCopy(renderer, sharp, nullptr, &view);
  } else {
    sdl.RenderCopy(renderer, picture, nullptr, &view);
  }
  sdl.RenderPresent(renderer);
}
}  // namespace plat
