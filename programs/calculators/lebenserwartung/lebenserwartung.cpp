// The life-expectancy questionnaire: a scrolling dialogue. Every answer changes the running
// estimate, and every change is shown as a small sum: before, change, after.

#include "calculators/lebenserwartung/lebenserwartung.h"

#include <array>
#include <string>
#include <string_view>

#include "calculators/lebenserwartung/table.h"
#include "runtime/runtime.h"

namespace lebenserwartung {

namespace {

constexpr int sum_column = 10;
constexpr int rating_column = 12;
constexpr float mother_age_limit = 80.0f;
constexpr float father_age_limit = 80.0f;
constexpr float alone_from_age = 25.0f;
constexpr float breast_check_after = 30.0f;
constexpr float operation_check_after = 40.0f;
constexpr float working_question_from = 61.0f;

constexpr std::array<std::string_view, 6> intro_lines{
    "Die hier angewandte Berechnungsart gilt als die bis heute",
    "sicherste Methode, die Lebenserwartung theoretisch zu errechnen.",
    "Die angewandte Datenbank basiert auf ueber 20 Jahren Erfahrung.",
    "Eine Garantie auf die tatsaechliche Lebenserwartung kann Ihnen",
    "dieses Programm nicht geben. Per Computer kann man kein Leben",
    "verlaengern.",
};
constexpr std::array<std::string_view, 6> drinks_comment{
    "Mehr als zwie Drinks am tag reduzieren zwar den Stress, aber",
    "versetzen Sie auch schnell in eine Suggesstion und psysische Schwaeche.",
    "Anti-Alkoholiker arbeiten mit mehr System, unterliegen aber mehr dem",
    "Stress, weil sie sich verantwortungsbewusster zeigen.",
    "Und das haetten Sie wohl nicht gedacht, Alkohol ist in kleinen Mengen",
    "sogar gesund !!!",
};
constexpr std::array<std::string_view, 3> sleep_comment{
    "Menschen, die zuviel schlafen, sind physikalisch nicht genug",
    "aktiv und schnell ungluecklich. Depressive Menschen haben eine",
    "geringere Lebenserwartung.",
};
constexpr std::array<std::string_view, 2> school_comment{
    "Die Schulbildung verlaengert nicht Ihr Leben, beeinflusst",
    "jedoch Ihre Lebensweise.",
};
constexpr std::array<std::string_view, 5> work_comment{
    "Berufstaetige leben laenger, ausgenommen Musiker, Architekten",
    "und Apotheker. Weshalb dies so ist, weiss bisher noch niemand,",
    "aber die Statistik zeigt dieses.",
    "Berufstaetige, die viel essen muessen haben eine kleinere Lebens-",
    "erwartung.",
};
constexpr std::array<std::string_view, 2> income_comment{
    "Menschen mit hoeherem Einkommen und mehr Stress geben Ihr Geld",
    "leichter aus und essen mehr (fetthaltig oder schlecht verdaubar).",
};

bool first_is(std::string_view answer, char upper) {
  return !answer.empty() && (answer.front() == upper || answer.front() == upper + 32);
}

class Questionnaire {
 public:
  explicit Questionnaire(runtime::Runtime& rt) : rt_(rt) {}

  [[noreturn]] void run() {
    start();
    heredity();
    eating_and_drinking();
    school_and_work();
    way_of_life();
    finish();
  }

 private:
  // --- Dialogue helpers ----------------------------------------------------------------

  void ruler() { rt_.print(std::string(60, '-')); }

  template <std::size_t N>
  void lines(const std::array<std::string_view, N>& text) {
    for (std::string_view line : text) rt_.print(line);
  }
  void empty_lines(int count) {
    for (int i = 0; i < count; ++i) rt_.print();
  }

  void part_title(std::string_view number, std::string_view name) {
    ruler();
    rt_.print(number, "\t", name);
    ruler();
    rt_.print();
  }

  // A yes/no question: only an answer starting with n or N is a no.
  bool ask_yes(std::string_view prompt) { return !first_is(rt_.input_text(prompt), 'N'); }

  // The change a rule makes to the estimate, and how its line shows it.
  struct Change {
    float years;
    std::string_view text;
  };
  // A yes/no question and the adjustment its answer makes.
  void yes_no(std::string_view prompt, Change yes, Change no) {
    const Change change = ask_yes(prompt) ? yes : no;
    adjust(change.years, change.text);
  }

  // One adjustment line: the estimate before, the change text, the estimate after; then
  // the empty line that follows every adjustment.
  template <class... Pieces>
  void adjust(double change, const Pieces&... pieces) {
    const float before = life_estimate_;
    life_estimate_ = rt_.single(before + static_cast<double>(rt_.single(change)));
    rt_.print(runtime::tab(sum_column), before, pieces..., life_estimate_);
    rt_.print();
  }
  // A rule that leaves the estimate as it is prints no line, only the empty one.
  void no_adjustment() { rt_.print(); }

  // --- Start: title, age, sex and the base expectancy ----------------------------------

  void start() {
    rt_.cls();
    empty_lines(2);
    ruler();
    rt_.print("Dieses Programm errechnet Ihre Lebenserwartung");
    ruler();
    empty_lines(3);
    lines(intro_lines);

    rt_.print();
    age_ = rt_.input_number("Ihr Alter in Jahren bitte ");
    if (age_ < youngest_age) {
      rt_.print("Pardon, aber Sie muessen mind. 20 sein.");
      rt_.run("SPIELE");
    }
    rt_.print();
    woman_ = is_woman(rt_.input_text("Ihr Geschlecht M/W) "));

    life_estimate_ = base_table[static_cast<std::size_t>(base_entry(age_, woman_))];
    rt_.print();
    rt_.print("Ihre Basis-Lebenserwartung ist", life_estimate_, " Jahre.");
    rt_.print();
  }

  // --- Part I: heredity ------------------------------------------------------------------

  void heredity() {
    part_title("TEIL I:", "ERBLICHKEITEN");

    // 1. Grandparents
    rt_.print("Wurden 2 Ihrer Grosseltern ueber 80 Jahre alt:");
    yes_no("", {2.0f, "+2="}, {0.0f, "+0="});
    // 2. Mother
    if (rt_.input_number("Das Alter Ihrer Mutter ") < mother_age_limit) {
      adjust(0.0f, "+0=");
    } else {
      adjust(1.5f, "+1.5=");
    }
    // 3. Father
    if (rt_.input_number("Das Alter Ihres Vaters ") < father_age_limit) {
      adjust(0.0f, "+0=");
    } else {
      adjust(2.0f, "+2=");
    }
    // 4. Heart disease before 50
    rt_.print("Starben Blutsverwandte an Herzkrankheiten bevor sie 50 Jahre");
    yes_no("wurden ", {-4.0f, "-4="}, {0.0f, "-0="});
    // 5. Heart disease before 60
    rt_.print("Oder starben diese an Herzkrankheiten bevor sie 60 Jahre");
    yes_no("wurden ", {-2.0f, "-2="}, {0.0f, "-0="});
    // 6. Chronic illness in the family
    rt_.print("Anzahl der Diabetiker, Epileptiker, Krebs-, Bronchitis-,");
    rt_.print("Astmha- oder Rheumakranker Ihrer Eltern und Grosseltern:");
    const float ill = rt_.input_number("");
    adjust(-3.0 * ill, " - 3x", ill, "=");
  }

  // --- Part II: eating and drinking ------------------------------------------------------

  void eating_and_drinking() {
    part_title("TEIL II:", "ESSEN UND TRINKEN");

    // 7. Overweight
    const float overweight =
        overweight_deduction(rt_.input_number("Wieviel Uebergewicht haben Sie "));
    adjust(-overweight, "-", overweight, "=");
    // 8. Cigarettes
    const float smoking =
        cigarette_deduction(rt_.input_number("Wieviel Packungen Zigarretten rauchen Sie am Tag "));
    adjust(-smoking, "-", smoking, "=");
    // 9. Drinks
    const float drinks = rt_.input_number("Wieviel Drinks nehmen Sie taeglich zu sich ");
    if (drinks == 0.0f) {
      adjust(-1.0f, "-1=");
    } else if (drinks < 2.0f) {
      adjust(3.0f, "+3=");
    } else if (drinks > 2.0f) {
      adjust(-8.0f, "-8=");
    } else {
      no_adjustment();
    }
    lines(drinks_comment);
    empty_lines(2);
    // 10. Sport
    rt_.print("Reiten, radeln, wandern, turnen, schwimmen etc. Sie mehr als");
    yes_no("2 oder 3 mal in der Woche ", {3.0f, "+3="}, {0.0f, "+0="});
    // 11. Sleep
    const float sleep = rt_.input_number("Wieviel Stunden schlafen Sie taeglich ");
    if (sleep < 9.0f) {
      adjust(0.0f, "-0=");
    } else if (sleep == 9.0f) {
      adjust(-4.0f, "-4=");
    } else if (sleep >= 10.0f) {
      adjust(-6.0f, "-6=");
    } else {
      no_adjustment();
    }
    empty_lines(2);
    lines(sleep_comment);
    rt_.print();
    // 12. Check-ups: women older than 30, men older than 40
    if (woman_ && age_ > breast_check_after) {
      rt_.print();
      rt_.print("Haben Sie Brust-Operationen oder Flecken auf der Brust innerhalb");
      yes_no("des letzten Jahres ", {2.0f, "+2="}, {0.0f, "+0="});
    } else if (!woman_ && age_ > operation_check_after) {
      rt_.print();
      rt_.print("HattenSie innerhalb des letzten Jahres eine Teil- oder Voll-");
      yes_no("Operation ", {2.0f, "+2="}, {0.0f, "+0="});
    }
  }

  // --- Part III: school and work ---------------------------------------------------------

  void school_and_work() {
    part_title("TEIL III:", "SCHULE UND AUSBILDUNG");

    // 13. Years at school
    rt_.print("Wieviel Jahre gingen Sie zur Schule (alle):");
    const float school = rt_.input_number("");
    if (school < 12.0f) {
      adjust(-2.0f, "-2=");
    } else if (school < 14.0f) {
      adjust(0.0f, "+0=");
    } else if (school < 17.0f) {
      adjust(1.0f, "+1=");
    } else {
      adjust(3.0f, "+3=");
    }
    rt_.print();
    lines(school_comment);
    empty_lines(2);
    // 14. Employed: 14a the three unlucky professions, 14b a leading position
    if (ask_yes("Sind Sie beruflich beschaeftigt ")) {
      rt_.print();
      yes_no("Sind Sie Musiker, Architekt oder Apotheker ", {-1.0f, "-1="}, {2.0f, "+2="});
    } else {
      rt_.print();
      yes_no("Sind Sie in leitender Position ", {-2.0f, "-2="}, {0.0f, "+0="});
    }
    rt_.print();
    lines(work_comment);
    empty_lines(2);
    // 15. Income
    yes_no("Ist Ihr Jahreseinkommen groesser als DM 100.000,- ", {-2.0f, "-2="}, {0.0f, "-0="});
    rt_.print();
    lines(income_comment);
    rt_.print();
    // 16. Physically active: only a j or J counts
    if (first_is(rt_.input_text("Sind Sie koerperlich sehr aktiv "), 'J')) {
      adjust(3.0f, "+3=");
    } else {
      adjust(-3.0f, "-3=");
    }
    // 17. Still working, from 61 on
    if (age_ >= working_question_from) {
      yes_no("Arbeiten Sie noch ", {2.0f, "+2="}, {0.0f, "+0="});
    }
  }

  // --- Part IV: way of life --------------------------------------------------------------

  void way_of_life() {
    part_title("TEIL IV:", "LEBENSSTIL");

    // 18. Country or town: only an l or L counts as country
    if (first_is(rt_.input_text("Leben Sie in laendlichen oder staedtischen Gebiete "), 'L')) {
      adjust(1.0f, "+1=");
    } else {
      adjust(-1.0f, "-1=");
    }
    // 19. Partner, else the years alone among the years since 25
    if (first_is(rt_.input_text("Leben Sie mit einem Partner regelmaessig zusammen "), 'J')) {
      adjust(3.0f, "+3=");
    } else {
      const float years_since = age_ - alone_from_age;
      float alone = 0.0f;
      if (years_since > 0.0f) {
        rt_.print();
        rt_.print_("Wieviel Jahre waren Sie in den letzten ", years_since);
        alone = rt_.input_number("Jahren alleinstehend ") / 10.0f;
      }
      adjust(-alone, "-", alone, "=");
    }
    // 20. Calm and passive
    rt_.print("Bewerten Sie von 0 bis 3 Ihre innere Ruhe und Passivitaet");
    const float calm = rt_.input_number("(3 ist ruhig und passiv)");
    adjust(calm, "+", calm, "=");
    // 21. Aggressive, intense and competent
    rt_.print("Bewerten Sie von 0 bis 5 Ihre Aggression, Intensitaet, und");
    rt_.print("Kompetentz (5 ist aggressiv, intensiv und kompetent):");
    const float drive = rt_.input_number("");
    adjust(-drive, "-", drive, "=");
    // 22. Seat belts and speed limits
    rt_.print("Benutzen Sie im Auto Sicherheitsgurte und befolgen Tempolimits ");
    yes_no("regelmaessig", {1.0f, "+1="}, {0.0f, "+0="});
    // 23. Happiness
    rt_.print("Bewerten Sie sich selbst anhand der nachstehenden Tabelle:");
    rt_.print();
    rt_.print_("  GLUECKLICH: 3  2  1  0 -1 -2 -3 :UNGLUECKLICH", runtime::tab(rating_column));
    const float happiness = rt_.input_number("");
    adjust(happiness, "+", happiness, "=");
    rt_.print();
  }

  // --- End: the result, then any key back to the menu ----------------------------------

  [[noreturn]] void finish() {
    ruler();
    rt_.print("      IHRE LEBENSERWARTUNG IST", life_estimate_, "JAHRE");
    ruler();
    empty_lines(3);
    rt_.print("Taste druecken, um fortzufahren.");
    while (rt_.inkey().empty()) {
    }
    rt_.run("SPIELE");
  }

  runtime::Runtime& rt_;
  float age_ = 0.0f;
  bool woman_ = false;
  float life_estimate_ = 0.0f;
};

}  // namespace

void run(pc::Machine& machine) {
  runtime::Runtime rt(machine);
  Questionnaire questionnaire(rt);
  questionnaire.run();
}

}  // namespace lebenserwartung
