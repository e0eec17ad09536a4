// The car running-cost report: the questions on the screen, then one page on the printer.

#include "calculators/autokosten/autokosten.h"

#include <string>
#include <string_view>

#include "calculators/autokosten/costs.h"
#include "runtime/runtime.h"

namespace autokosten {

namespace {

constexpr std::size_t value_column_width = 55;  // label and blanks before the value
constexpr std::string_view dm_format = "#####.##";
constexpr std::string_view per_km_format = "#####.###";
constexpr std::string_view form_feed = "\f";

// Only the first character decides: "NEIN" counts as no, while an empty answer counts as yes.
bool first_is_n(std::string_view answer) {
  return !answer.empty() && (answer.front() == 'N' || answer.front() == 'n');
}

// Holds the answers between the dialogue and the printout. The costs themselves are not stored but
// handed from compute straight to print_report.
class Report {
 public:
  explicit Report(runtime::Runtime& rt) : rt_(rt) {}

  // Being noreturn, this must not run past its last statement, so rt_.run may not come back here.
  [[noreturn]] void run() {
    do {
      // A "no" repeats the whole dialogue and overwrites every earlier answer; single values
      // cannot be corrected.
      ask_inputs();
    } while (first_is_n(rt_.input_line("EINGABEN RICHTIG ? (J/N) ")));
    // The empty body is intended: the question itself is the wait, repeated until the answer does
    // not begin with N.
    while (first_is_n(rt_.input_line("DRUCKER BEREIT ? (J/N) "))) {
    }
    // compute divides by years of use, tyre life and distance, so it may run only after ask_inputs
    // has kept 0 out of them.
    print_report(compute(in_, rt_.arithmetic()));
    rt_.lprint_(form_feed);
    rt_.run("SPIELE");
  }

 private:
  // --- The questions ---------------------------------------------------------------------

  // A number asked again, without a message, as long as `refused` holds for it.
  template <class Refused>
  float ask_until(std::string_view prompt, Refused refused) {
    // There is no limit on the attempts; the first value for which refused returns false ends the
    // loop and is returned unchanged.
    for (;;) {
      const float value = rt_.input_number(prompt);
      if (!refused(value)) return value;
    }
  }

  void ask_inputs() {
    rt_.cls();
    rt_.print(std::string(28, ' '), "AUTOKOSTEN");
    rt_.print();
    rt_.print("GEBEN SIE BITTE EIN:");
    maker_ = rt_.input_text("HERSTELLER                    ");
    model_ = rt_.input_text("TYP                           ");
    in_.price = rt_.input_number("EINKAUFSPREIS DM              ");
    in_.tyre_price = rt_.input_number("PREIS DER BEREIFUNG DM        ");
    // Tyre life, years of use and distance divide; 0 is asked again like a wrong value.
    in_.tyre_life = ask_until("REIFENLAUFLEISTUNG IN 1000 KM ",
                              [](float v) { return v > longest_tyre_life || v == 0.0f; });
    in_.consumption = rt_.input_number("LITER JE 100 KM               ");
    // compute expects Pfennig, and the lower limit catches a price typed in DM: 1.5 is asked
    // again, 50 is accepted.
    in_.fuel_price =
        ask_until("LITERPREIS IN PF.             ", [](float v) { return v < lowest_fuel_price; });
    // This has to be asked before the residual value, which is discounted over these years.
    in_.years_of_use =
        ask_until("NUTZDAUER IN JAHREN           ", [](float v) { return v == 0.0f; });
    // From here on in_ holds the discounted value, not the typed one; capital and depreciation are
    // both built on it.
    in_.residual_value = present_value(rt_.input_number("RESTWERT DM                   "),
                                       in_.years_of_use, rt_.arithmetic());
    in_.interest_rate = rt_.input_number("DERZEITIGER ZINSSATZ IN %     ");
    in_.vehicle_tax = rt_.input_number("KFZ-STEUER IM JAHR            ");
    in_.liability = rt_.input_number("HAFTPFLICHTVERSICHERUNG JAHR  ");
    in_.comprehensive = rt_.input_number("KASKOVERSICHERUNG IM JAHR     ");
    in_.garage = rt_.input_number("GARAGE / UNTERSTELLUNG JAEHRL.");
    // The zero test sees the raw answer, before the conversion to km: 15 passes and is stored as
    // 15000.
    in_.distance = distance_in_km(
        ask_until("KM PRO JAHR IN 1000           ", [](float v) { return v == 0.0f; }),
        rt_.arithmetic());
    in_.upkeep = rt_.input_number("REPARATUR,WARTUNG,PFLEGE DM/J.");
  }

  // --- The report on the printer -------------------------------------------------------

  void ruler() { rt_.lprint(std::string(75, '-')); }

  // Both number formats have five places before the decimal point, so DM and per-km values line up
  // at the point.
  void dm_line(std::string_view label, float value) {
    rt_.lprint(padded(label), runtime::using_(dm_format, value));
  }
  // Takes Pfennig, the unit compute works in, and converts only for printing: 12.34 Pf comes out
  // as 0.123 DM.
  void per_km_line(std::string_view label, float pfennig) {
    rt_.lprint(padded(label),
               runtime::using_(per_km_format, per_km_in_dm(pfennig, rt_.arithmetic())));
  }
  static std::string padded(std::string_view label) {
    std::string text(label);
    // The check keeps the unsigned subtraction from wrapping round; a label of 55 characters or
    // more stays whole and pushes its value to the right.
    if (text.size() < value_column_width) text.append(value_column_width - text.size(), ' ');
    return text;
  }

  // Mixes values from in_ with those in c, so c must have been computed from the present in_.
  void print_report(const Costs& c) {
    rt_.lprint("WAS MICH MEIN AUTO KOSTET:");
    ruler();
    rt_.lprint("HERSTELLER", std::string(46, ' '), maker_);
    rt_.lprint("TYP", std::string(53, ' '), model_);
    ruler();
    rt_.lprint("A. BASISDATEN");
    dm_line("   1. KRAFTSTOFFVERBRAUCH IN LITER/100 KM", in_.consumption);
    dm_line("   2. REIFENLAUFLEISTUNG IN 1000 KM", in_.tyre_life);
    dm_line("   3. EINKAUFSPREIS     ", in_.price);
    dm_line("   4. KAUFPREIS DER BEREIFUNG", in_.tyre_price);
    dm_line("   5. BETRIEBSNOTWENDIGES KAPITAL", c.capital);
    ruler();
    rt_.lprint("B. FESTE KOSTEN IN DM/JAHR");
    dm_line("   1. KAPITALVERZINSUNG", c.interest);
    dm_line("   2. ABSCHREIBUNG", c.depreciation);
    dm_line("   3. KFZ-STEUER", in_.vehicle_tax);
    dm_line("   4. HAFTPFLICHTVERSICHERUNG", in_.liability);
    dm_line("   5. KASKOVERSICHERUNG", in_.comprehensive);
    dm_line("   6. UNTERSTELLUNG/GARAGE", in_.garage);
    ruler();
    // Adds up the six lines above, of which interest and depreciation are already cut to whole DM.
    dm_line("   7. SUMME FESTE KOSTEN IN DM/JAHR", c.fixed);
    ruler();
    // The distance printed is the converted one, so an answer of 15 appears as 15000.
    rt_.lprint("C. VARIABLE KOSTEN IN DM/KM BEI", in_.distance, "KM/JAHR");
    per_km_line("   1. KRAFTSTOFFKOSTEN", c.fuel);
    per_km_line("   2. SCHMIERSTOFFKOSTEN", c.lubricants);
    per_km_line("   3. REIFENKOSTEN", c.tyres);
    per_km_line("   4. REPARATUR-,WARTUNGS- U. PFLEGEKOSTEN", c.upkeep);
    ruler();
    // The label says PF/KM; the value is the scaled DM per km, as on every line of part C.
    per_km_line("   5. SUMME VARIABLE KOSTEN IN PF/KM", c.variable);
    ruler();
    per_km_line("D. GESAMTKOSTEN IN PF/KM", c.total_per_km);
    // 16 blanks, 10 letters and 29 blanks make exactly 55 characters, so padded adds nothing and
    // the value stays in its column.
    dm_line(std::string(16, ' ') + "IN DM/JAHR" + std::string(29, ' '), c.total_per_year);
    ruler();
  }

  runtime::Runtime& rt_;
  std::string maker_;
  std::string model_;
  Inputs in_;
};

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  // Report keeps a reference to rt, so rt must be created first and outlive it.
  Report report(rt);
  report.run();
}

}  // namespace autokosten
