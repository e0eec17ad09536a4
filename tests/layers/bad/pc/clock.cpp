#include <chrono>

#include "runtime/runtime.h"
// std::cout in a comment is fine
const char* text = "printf(\"in a string is fine\")";
