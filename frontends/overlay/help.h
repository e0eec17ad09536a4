#pragma once
// The key overview: the collection's own keys in each frontend, and the running program's
// keys as its screens name them (German, as the programs are; zugwelt's in English).

#include <string>
#include <string_view>
#include <vector>

namespace overlay {

// The page lists its own keys (in the browser's language) and takes only the programs' keys
// from here.
enum class Frontend { window, terminal };

// The frontend's own keys, one line each ("Alt+Enter      full screen").
std::vector<std::string> hotkey_lines(Frontend frontend);
// The program's keys (name in any letter case); empty for a name it does not know.
std::vector<std::string> program_key_lines(std::string_view program);
// One line saying what the program is ("Labyrinthspiel: Mumpel gegen vier Geister").
std::string_view program_summary(std::string_view program);
// The whole overview for the running program (an empty name: the hotkeys only).
std::vector<std::string> help_lines(std::string_view program, Frontend frontend);

}  // namespace overlay
