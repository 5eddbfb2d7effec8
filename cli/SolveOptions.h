#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ResultOutput.h"
#include "cli/SolveMethod.h"
#include "platform/Extended.h"

namespace kelvora {

// The command line of kelvora-solve.
struct TSolveOptions {
  // The problem file; "-" is standard input.
  std::string file;
  // The decimal separator of the numbers; the locale's when not given.
  std::optional<char> separator;
  // What to print for a solved problem.
  ResultOutputFormat output = ResultOutputFormat::Text;
  // The elimination or the factorisation; by the size of the problem unless given.
  SolveMethod method = SolveMethod::Automatic;
  // Threads of the elimination; 0 means one for each core.
  unsigned threads = 0;
  // No progress line, even on a terminal.
  bool quiet = false;
  bool help = false;
  bool version = false;
  // At most one of these: the diagnosis alone, the long-only portfolio, the long-only corners.
  bool check = false;
  bool longOnly = false;
  bool frontier = false;
  // The weights along the frontier (of the long-only answer with --long-only, of the answer
  // under the file's limits with --constrained) as TSV, at every corner and at `points`
  // evenly spaced returns.
  bool composition = false;
  int points = 21;
  // The risk-free questions, each alone or with --long-only: the tangency portfolio, or the
  // portfolio of the highest return within a risk; --risk-free gives the rate (over the file's).
  bool tangency = false;
  std::optional<Extended> targetRisk;
  std::optional<Extended> riskFree;
  // The budget of an order in whole lots made of the answer (--allocate).
  std::optional<Extended> allocate;

  bool RiskFreeAsked() const { return tangency || targetRisk.has_value(); }
  // The file's weight limits (min, max, group lines): the portfolio under them, or with
  // --frontier the corners of their frontier.
  bool constrained = false;
};

// The most evenly spaced returns --points takes.
inline constexpr int kMaxCompositionPoints = 100001;

// The most threads --threads accepts.
inline constexpr unsigned kMaxSolveThreads = 256;

inline constexpr const char* kSolveUsage =
    "использование: kelvora-solve [--separator C] [--output text|tsv|json] [--method design|fast] "
    "[--threads K] [--quiet] [--check | --long-only | --frontier] [--constrained] "
    "[--composition [--points K]] "
    "[--risk-free R] [--tangency | --target-risk S] [--allocate BUDGET] FILE   (FILE - читает "
    "стандартный ввод)";

// The rest of --help after the usage line; `man kelvora-solve` has the file format.
inline constexpr const char* kSolveHelp =
    "Решает задачу из файла: печатает веса бумаг и минимальный риск.\n"
    "  --separator C  десятичный разделитель чисел (по умолчанию разделитель локали)\n"
    "  --output F     text (по умолчанию), tsv или json\n"
    "  --check        только проверяет ковариационную матрицу (код 4, если есть замечания)\n"
    "  --long-only    портфель наименьшего риска без коротких продаж\n"
    "  --frontier     угловые портфели границы без коротких продаж (в форме --output)\n"
    "  --constrained  портфель наименьшего риска при ограничениях долей из файла (строки min,\n"
    "                 max, group); с --frontier угловые портфели этой границы; в tsv и json\n"
    "                 добавляются ограничения, которые выполняются как равенства\n"
    "  --composition  веса по границе (с --long-only без коротких продаж, с --constrained\n"
    "                 при ограничениях долей) в TSV: в угловых\n"
    "                 портфелях и при равноотстоящих доходностях от наименьшей до наибольшей\n"
    "  --points K     число равноотстоящих доходностей --composition, от 2 до 100001 (21)\n"
    "  --risk-free R  безрисковая ставка (вместо строки riskfree файла задачи); при ставке\n"
    "                 к каждому ответу добавляется коэффициент Шарпа (строка sharpe)\n"
    "  --tangency     касательный портфель: наибольший коэффициент Шарпа при этой ставке\n"
    "  --target-risk S  портфель наибольшей доходности с риском не выше S\n"
    "                 (оба и с --long-only, и с --constrained)\n"
    "  --allocate B   заявка целыми лотами на бюджет B из ответа любого режима: цены и лоты\n"
    "                 из строк price и lot файла задачи (короткие позиции продаются по цене)\n"
    "  --method M     design: исключение, как в окне; fast: разложение в двойной точности\n"
    "                 с уточнением (по умолчанию fast при N больше 100)\n"
    "  --threads K    потоки исключения, от 1 до 256 (по умолчанию по одному на ядро)\n"
    "  --quiet        без строки хода вычислений в терминале\n"
    "  --help         печатает эту справку\n"
    "  --version      печатает версию\n"
    "Задача с целевой доходностью «-» решается для доходности портфеля наименьшего риска.\n"
    "Коды выхода: 0 решено, 1 результат не записан или не хватило памяти, 2 неверная\n"
    "командная строка или задача, 3 решения нет, 4 замечания к матрице (--check).";

// Reads the arguments after the program name: one FILE, `--separator C`, `--output F`,
// `--threads K` (each also as `--option=value`) and `--quiet` in any order, `--` ending the
// options, `--help`, `--version`. Throws EUsageError.
TSolveOptions ParseSolveOptions(const std::vector<std::string>& arguments);

}  // namespace kelvora
