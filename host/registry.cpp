#include "host/registry.h"

#include <cctype>

namespace host {

std::string normalize_name(std::string_view name) {
  auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!name.empty() && is_blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void Registry::add(std::string_view name, Entry program_entry) {
  programs_.push_back({normalize_name(name), program_entry});
}

std::optional<std::string> Registry::lookup(std::string_view name) const {
  const std::string key = normalize_name(name);
  for (const auto& p : programs_)
    if (p.name == key) return p.name;
  return std::nullopt;
}

Entry Registry::entry(std::string_view name) const {
  const std::string key = normalize_name(name);
  for (const auto& p : programs_)
    if (p.name == key) return p.entry;
  return nullptr;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (const auto& p : programs_) out.push_back(p.name);
  return out;
}

std::string typed_name(std::string_view name) {
  std::string typed(name);
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return typed;
}

}  // namespace host
