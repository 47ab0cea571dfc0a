#include "content.hpp"
namespace content { void make_models(Content&) {} }
