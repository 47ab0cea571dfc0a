// SDL, opened when a window or a sound device is first wanted: a headless run
// never loads it, nor the dozens of libraries it pulls in.
#pragma once
#include <SDL.h>

#define TF_SDL_FUNCTIONS(X)                                                                                 \
  X(InitSubSystem) X(QuitSubSystem) X(GetError) X(getenv) X(GetCurrentVideoDriver) X(GetNumVideoDisplays)   \
  X(GetDisplayUsableBounds) X(GetDesktopDisplayMode) X(CreateWindow) X(DestroyWindow)                       \
  X(GetWindowBordersSize) X(SetWindowSize) X(GetWindowSize) X(SetWindowPosition) X(GetWindowPosition)       \
  X(SetWindowFullscreen) X(CreateRenderer) X(DestroyRenderer) X(GetRendererOutputSize) X(CreateTexture)     \
  X(DestroyTexture) X(SetTextureScaleMode) X(LockTexture) X(UnlockTexture) X(SetRenderDrawColor)            \
  X(RenderClear) X(SetRenderTarget) X(RenderCopy) X(RenderPresent) X(ShowCursor) X(PollEvent)               \
  X(OpenAudioDevice) X(CloseAudioDevice) X(PauseAudioDevice) X(GetCurrentAudioDriver)

namespace plat {
// SDL's functions by their names without the prefix: sdl.InitSubSystem(...).
struct sdl_functions {
#define TF_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
  TF_SDL_FUNCTIONS(TF_SDL_POINTER)
#undef TF_SDL_POINTER
};
// Filled by the first sdl_load() that returns true; never emptied.
extern sdl_functions sdl;
}  // namespace plat
