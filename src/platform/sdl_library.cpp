/*
 * Opens SDL2 at run time and looks up each function in TF_SDL_FUNCTIONS by name, keeping the
 * outcome so that later calls neither try again nor lose the reason for a failure.
 */
#include "platform/sdl_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/platform_internal.h"

namespace plat {
sdl_functions sdl;
}

namespace {
// The runtime package's name for the library (libsdl2-2.0-0 on Debian).
constexpr const char* SDL_LIBRARY = "libSDL2-2.0.so.0";

int state = 0;  // 0 not tried, 1 loaded, -1 failed
std::string failure;
}  // namespace

bool plat::sdl_load() {
  if (state != 0) return state == 1;
  // Assumed failed until the end, so the early returns need not set it.
  state = -1;
  void* lib = dlopen(SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    failure = why ? why : SDL_LIBRARY;
    return false;
  }
  sdl_functions found;
  const char* missing = nullptr;
#define TF_SDL_FIND(name)                                                              \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(lib, "SDL_" #name)); \
  if (!found.name && !missing) missing = "SDL_" #name;
  TF_SDL_FUNCTIONS(TF_SDL_FIND)
#undef TF_SDL_FIND
  if (missing) {
    failure = std::string(SDL_LIBRARY) + " is too old: it has no " + missing;
    dlclose(lib);
    return false;
  }
  // Copied only when complete, so a failed load leaves every pointer in `sdl` null.
  sdl = found;
  state = 1;
  return true;
}

const char* plat::sdl_load_error() { return failure.c_str(); }
