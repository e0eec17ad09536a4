// The exchange of captures on one square, the attackers' and defenders' pieces taken from
// their tables cheapest first.

#include "zugwelt/exchange.h"

namespace zugwelt {

void AttackerTable::put(unsigned place, Byte value) {
  places_[place] = value;
  const auto bit = static_cast<std::uint16_t>(1u << place);
  filled_ = static_cast<std::uint16_t>(value != 0 ? filled_ | bit : filled_ & ~bit);
}

void AttackerTable::store(Byte kind, Byte value) {
  const unsigned first = 2u * kind;
  if (places_[first] == 0) {
    put(first, value);
  } else if (places_[first + 1] == 0) {
    put(first + 1, value);
  } else if (kind < king) {
    const unsigned next = first + 2;
    put(next + 1, places_[next]);
    put(next, value);
  }
}

Byte AttackerTable::take() {
  // Kinds pawn to king only: places 2 to 13.
  const unsigned filled = filled_ & 0x3FFCu;
  if (filled == 0) return 0;
  const auto place = static_cast<unsigned>(std::countr_zero(filled));
  const Byte value = places_[place];
  places_[place] = 0;
  filled_ = static_cast<std::uint16_t>(filled_ & ~(1u << place));
  return value;
}

int exchange_gain(int value, AttackerTable attackers, AttackerTable defenders) {
  return exchange(value, attackers, defenders);
}

int exchange_gain(int value, Takes attackers, Takes defenders) {
  return exchange(value, attackers, defenders);
}

}  // namespace zugwelt
