#include "content.hpp"
namespace content { void make_sounds(Content&) {} }
