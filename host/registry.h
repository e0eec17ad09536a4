#pragma once
// The programs of the collection, by name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace host {

using Entry = void (*)(pc::Machine&);

class Registry : public pc::ProgramCatalog {
 public:
  // Names are kept in upper case; lookups ignore letter case and surrounding blanks.
  void add(std::string_view name, Entry entry);
  std::optional<std::string> lookup(std::string_view name) const override;
  Entry entry(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  struct Program {
    std::string name;
    Entry entry;
  };
  std::vector<Program> programs_;
};

std::string normalize_name(std::string_view name);
// A registered name as a person types it (lower case: "knusp").
std::string typed_name(std::string_view name);

}  // namespace host
