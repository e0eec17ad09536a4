#include "frontends/overlay/help.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace overlay {

namespace {

struct ProgramHelp {
  std::string_view name;  // upper case, as registered
  std::string_view summary;
  std::vector<std::string_view> keys;
};

// Each program's keys under the names its own screens give them.
const std::vector<ProgramHelp>& programs() {
  static const std::vector<ProgramHelp> table = {
      {"SPIELE",
       "Menü: die Programme aus SPIELE.DAT",
       {"Nummer + Enter  Programm-Wahl", "0 + Enter       0=ENDE"}},
      {"KNUSP",
       "Labyrinthspiel: Mumpel gegen vier Geister",
       {"Pfeiltasten     Mit den Pfeiltasten wird gesteuert.", "F9              PF9=PAUSE",
        "F10             PF10=FORTSETZUNG", "F1              PF1=HILFE (neuer Start)",
        "1 / 2           Wieviel Spieler (1 oder 2)", "J / N           noch ein Spiel / Menü"}},
      {"RAKETENFLUG",
       "Raketenspiel gegen 45 Angreifer (Grafik)",
       {"ENTER             - START", "1,2,3,4,5         - NEUER LEVEL",
        "CURSOR HOCH/TIEF  - RAKETE H/T", "CURSOR LINKS/RECH.- RAKETE L/RECHTS",
        "LEERTASTE         - SCHUSS", "SCROLL LOCK       - PAUSE/WEITER",
        "Q                 - ANHALTEN", "CTRL-C            - ENDE",
        "ESC               - zurück zum Titelbild", "Y / N             - Farbmonitor ja/nein"}},
      {"SCHACH",
       "Schach gegen den Computer (Textbild)",
       {"A-H, 1-8 (zweimal)  Zug eingeben, z.B. E2 E4", "ESC - ENDE DES SPIELES.",
        "'W' - SEITENWECHSEL UND ZUGUEBERGABE AN COMPUTER.",
        "'S' - SELBSTSPIEL. COMPUTER SPIELT GEGEN SICH SELBST.",
        "'I' - DIESE INSTRUKTIONEN ANZEIGEN.", "'L' - LEVEL DER SPIELSTAERKE ANZEIGEN UND AENDERN.",
        "P, N, B, R, Q  WELCHE FIGUR (Umwandlung)"}},
      {"ZUGWELT",
       "Chess against the computer (graphics board)",
       {"W / B           play white / black", "1-6             look-ahead level",
        "Cursor keys     move the cursor (wraps around)", "Home PgUp End PgDn  move it diagonally",
        "Del             lift the piece", "Ins             put it down on the cursor square",
        "any key         go on after the computer's move"}},
      {"KRIXI",
       "Wurmspiel: elf Räume, fünf Pilze je Raum",
       {"Cursortasten    Verwende die Cursortasten zum Spielen.",
        "1 / 2           Leicht / Schwierig", "1-6             (1) Langsam     (6) Schnell",
        "0 / 1           (0) ohne Ton    (1) mit Ton", "Leertaste       neues Spiel",
        "ESC / E         ENDE"}},
      {"HAPPS",
       "60-Sekunden-Sammelspiel",
       {"Cursor-Tasten   Verwende die Cursor-Tasten zum Steuern.",
        "J / N           EIN NEUES SPIEL? (J/N)"}},
      {"RAKETE",
       "Rakete durch das Asteroidenfeld",
       {"Cursor-Tasten \u25c4 u. \u25ba  Rakete steuern", "1-6             GESCHWINDIGKEIT 1-6",
        "ESC             zurück zum Menü", "J / N           neues Spiel / Menü"}},
      {"FAHRBAHN",
       "Spurwechsel: Fahrer gegen Hirsch (Grafik)",
       {"Leertaste       wechselt die Fahrbahn.", "ESC-Taste       ist Ende."}},
      {"STRASSE",
       "Kurvenreiche Straße",
       {"Pfeiltasten     Manöveriere das Fahrzeug", "J               Anleitung",
        "J / N           Ein neues Spiel (J/N) ?"}},
      {"BRICKS",
       "Ballspiel gegen die Mauer (Grafik)",
       {"1-9             1-9=POWER", "4               4=LINKS", "5 / Leertaste   5=STOP",
        "6               6=RECHTS", "ESC             ESC=ENDE"}},
      {"LEBENSERWARTUNG",
       "Fragebogen zur Lebenserwartung",
       {"Antwort + Enter  die Frage beantworten",
        "eine Taste       Taste druecken, um fortzufahren."}},
      {"BIORHYTHMUS",
       "Biorhythmus-Kurve (auf den Drucker)",
       {"Antwort + Enter  TAG, MONAT, JAHR / NAME / ZEITRAUM IN TAGEN",
        "Enter            PAPIER RICHTEN !  <RETURN>"}},
      {"AUTOKOSTEN",
       "Autokosten-Bericht (auf den Drucker)",
       {"Antwort + Enter  die Frage beantworten"}},
      {"CHARTS",
       "Tortendiagramm (Grafik)",
       {"Antwort + Enter  Titel, Anzahl, Werte und Namen",
        "J / N            Ein weiteres Chart ? (J / N)"}},
      {"MUSIKBOX",
       "Elf Melodien auf dem Lautsprecher",
       {"A-K             Auswahl", "ESC             ESC = ENDE (in einer Melodie: abbrechen)"}},
      {"KLAVIER",
       "Die Tastatur als Klavier",
       {"  7    9  0  \u00df", " Z U  I  O  P  \u00dc  +", "A S     F   G    J  K  L     \u00c4",
        "< Y  X  C  V  B  N  M  ,  .  -", "<ESC> = Ende"}},
      {"UHR", "Uhr mit großen Ziffern", {"eine Taste      zurück zum Menü"}},
  };
  return table;
}

const ProgramHelp* find(std::string_view program) {
  std::string key;
  for (char c : program)
    if (c != ' ') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto& table = programs();
  const auto it =
      std::find_if(table.begin(), table.end(), [&](const ProgramHelp& p) { return p.name == key; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

std::vector<std::string> hotkey_lines(Frontend frontend) {
  std::vector<std::string> lines;
  switch (frontend) {
    case Frontend::window:
      lines = {"Ctrl+F1         the key overview on/off",
               "Alt+Enter       full screen",
               "F12             screenshot into your pictures folder",
               "Ctrl+F8         sound off/on",
               "Ctrl+F7/Ctrl+F9 quieter/louder",
               "Alt+Pause       pause",
               "Game controller d-pad/stick: cursor keys; A/Start Enter,",
               "                B/Back Esc, X/Y Space",
               "[keys] in farnglocke.ini maps keys (w = up)"};
      break;
    case Frontend::terminal:
      lines = {"Ctrl+\\          end at once (the terminal is restored)",
               "F12 or Ctrl+F1  the key overview on/off", "Ctrl+F8         sound off/on",
               "Ctrl+F7/Ctrl+F9 quieter/louder"};
      break;
  }
  return lines;
}

std::vector<std::string> program_key_lines(std::string_view program) {
  std::vector<std::string> lines;
  if (const ProgramHelp* p = find(program))
    for (std::string_view k : p->keys) lines.emplace_back(k);
  return lines;
}

std::string_view program_summary(std::string_view program) {
  const ProgramHelp* p = find(program);
  return p ? p->summary : std::string_view();
}

std::vector<std::string> help_lines(std::string_view program, Frontend frontend) {
  std::vector<std::string> lines = {"FARNGLOCKE keys"};
  for (std::string& l : hotkey_lines(frontend)) lines.push_back("  " + l);
  const ProgramHelp* p = find(program);
  if (p) {
    lines.emplace_back();
    std::string title(p->name);
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    lines.push_back(title + ": " + std::string(p->summary));
    for (std::string_view k : p->keys) lines.push_back("  " + std::string(k));
  }
  return lines;
}

}  // namespace overlay
