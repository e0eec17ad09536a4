#pragma once
// The default program list, written into a new data directory.

#include <string_view>

namespace assets {

// SPIELE.DAT as shipped: one line per program, "title,name", CR LF line ends; a star in the
// title marks a program that needs the colour adapter.
std::string_view default_spiele_dat();

}  // namespace assets
