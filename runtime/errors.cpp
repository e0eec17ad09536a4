#include "runtime/errors.h"

#include <string>

// The texts are plain ASCII (umlauts spelled out) so that any output path shows them.

namespace runtime {

std::string_view error_text(ErrorCode code) {
  switch (code) {
    case ErrorCode::out_of_data:
      return "Keine Daten mehr";
    case ErrorCode::value_out_of_range:
      return "Wert ausserhalb des Bereichs";
    case ErrorCode::division_by_zero:
      return "Division durch Null";
    case ErrorCode::file_not_found:
      return "Datei nicht gefunden";
    case ErrorCode::disk_full:
      return "Diskette voll";
    case ErrorCode::input_past_end:
      return "Lesen ueber das Dateiende";
    case ErrorCode::bad_file_name:
      return "Unzulaessiger Dateiname";
    case ErrorCode::disk_not_ready:
      return "Laufwerk nicht bereit";
    case ErrorCode::no_such_program:
      return "Programm nicht gefunden";
  }
  return "Unbekannter Fehler";
}

namespace {

// "Datei nicht gefunden (Fehler 53 in open)"
std::string error_line(ErrorCode code, std::string_view statement) {
  std::string line(error_text(code));
  line += " (Fehler ";
  line += std::to_string(static_cast<int>(code));
  if (!statement.empty()) {
    line += " in ";
    line += statement;
  }
  line += ')';
  return line;
}

}  // namespace

Error::Error(ErrorCode code, std::string_view statement)
    : pc::ProgramError(error_line(code, statement)), code_(code), statement_(statement) {}

}  // namespace runtime
