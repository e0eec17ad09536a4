#pragma once
// Errors a program can trap, with numbers of our own.

#include <string>
#include <string_view>

#include "pc/control.h"

namespace runtime {

enum class ErrorCode : int {
  out_of_data = 4,
  value_out_of_range = 5,
  division_by_zero = 11,
  file_not_found = 53,
  disk_full = 61,
  input_past_end = 62,
  bad_file_name = 64,
  disk_not_ready = 71,
  no_such_program = 76,
};

// The one line an untrapped error shows.
std::string_view error_text(ErrorCode code);

class Error : public pc::ProgramError {
 public:
  // `statement` names the failing service ("open", "play", ...).
  Error(ErrorCode code, std::string_view statement);
  ErrorCode code() const { return code_; }
  int number() const { return static_cast<int>(code_); }
  const std::string& statement() const { return statement_; }

 private:
  ErrorCode code_;
  std::string statement_;
};

}  // namespace runtime
