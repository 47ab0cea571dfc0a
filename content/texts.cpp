#include "content.hpp"
namespace content { void make_texts(Content&) {} }
