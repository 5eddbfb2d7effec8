// kelvora-solve --tangency and --target-risk, alone, with --long-only or --constrained, and the
// Sharpe ratio of the plain answers: the rate from the option, the file or a riskless
// security, every output form, and each refusal with its exit code. The numbers are the
// hand-solved ones of the calculation's own tests (two uncorrelated securities, returns 0.1 and
// 0.2, variances 0.04 and 0.09; tangency at 0.05: 3/7 and 4/7).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/SolveCommand.h"
#include "support/SolveCase.h"

namespace kelvora {
namespace {

// Count, target line, returns, then the covariance rows; the dash leaves the target out, as
// kTwoAtTarget shows by putting 0.15 in the same place. The minimum-risk portfolio weighs by
// inverse variance, 25 against 100/9. That gives 9/13 = 0.6923076923 and 4/13 = 0.3076923077,
// return 1.7/13 = 0.1307692308, and variance 1/(25 + 100/9) = 9/325, so risk 0.1664100589. This is
// the plain answer RateAlone prints, and its return is the bound a rate must stay under for a
// tangency.
const std::string kTwo = "2\n-\n0.1 0.2\n0.04 0\n0 0.09\n";
// The rate line follows the matrix. Tangency at 0.05: excess returns 0.05 and 0.15 over variances
// 0.04 and 0.09 give 1.25 and 5/3, which sum to 35/12 and normalise to 3/7 and 4/7. That yields
// return 1.1/7 = 0.1571428571, variance (9·0.04 + 16·0.09)/49 = 1.8/49, risk 0.1916629695, and
// Sharpe (0.1571428571 − 0.05)/0.1916629695 = 0.5590169944.
const std::string kTwoWithRate = kTwo + "riskfree 0.05\n";
// The target 0.15 sits on the second line. With two securities the budget and the target alone fix
// the weights: 0.1·w + 0.2·(1 − w) = 0.15 gives 1/2 each, so --long-only changes nothing. The
// variance is 0.25·0.04 + 0.25·0.09 = 0.0325, risk 0.1802775638, Sharpe 0.1/0.1802775638 =
// 0.5547001962. The marginals are 0.02 and 0.045 over the risk, 0.1109 and 0.2496, and the
// diversification ratio is (0.5·0.2 + 0.5·0.3)/0.1803 = 1.3868.
const std::string kTwoAtTarget = "2\n0.15\n0.1 0.2\n0.04 0\n0 0.09\n";
// The same as a table with a rate and a target: half in each, risk sqrt(0.0325).
const std::string kCashless =
    "Бумага;Облигации;Акции\nДоходность;0,1;0,2\nОблигации;0,04;0\nАкции;0;0,09\n"
    "Целевая доходность;0,15\nБезрисковая ставка;0,05\n";
// Three uncorrelated securities, returns 0.1, 0.2, 0.05, variances 0.04, 0.09, 0.04, rate
// 0.06. No shorts and at most half in the second: the tangency has w2 = 1/2 and
// w3 = 7/248, between two corners. The third alone kept from shorting: the branch ends along
// the first two's own frontier, unbounded, whose vertex return is 1.7/13.
const std::string kThree = "3\n-\n0.1 0.2 0.05\n0.04 0 0\n0 0.09 0\n0 0 0.04\nriskfree 0.06\n";
// Shorts are barred and the second is capped at 0.5. The first takes the rest, 1 − 1/2 − 7/248 =
// 117/248 = 0.4717741935, for a return of 0.1485887097 and Sharpe (0.1485887097 −
// 0.06)/0.1772983458 = 0.4996589746. The most these limits allow is 0.15, half in the first and
// half in the second, so a rate of 0.15 finds no tangency.
const std::string kThreeHalfInSecond = kThree + "min 0 0 0\nmax - 0.5 -\n";
// Only the third is kept from shorting; with it at zero the first two lie on kTwo's frontier. At
// 0.2 and 0.8 the variance is 0.0016 + 0.0576 = 0.0592, risk 0.2433105012, return 0.18, Sharpe
// 0.12/0.2433105012 = 0.4931969619. Because return is unbounded above here, a rate must stay below
// that frontier's vertex 1.7/13 = 0.1307692308, so 0.14 is refused.
const std::string kThreeThirdLong = kThree + "min - - 0\n";
// Cash between them: its return 0.05 is the rate.
const std::string kCash =
    "Бумага;Облигации;Деньги;Акции\nДоходность;0,1;0,05;0,2\nОблигации;0,04;0;0\n"
    "Деньги;0;0;0\nАкции;0;0;0,09\nЦелевая доходность;0,15\n";

using RiskFreeCase = testing::SolveCase;

// The fixture carries one row per case; all the checking happens in ExpectSolveCase.
class SolveRiskFree : public ::testing::TestWithParam<RiskFreeCase> {};

// Each row holds a name, the arguments, the input text, the exit code, the exact standard output
// (empty on every refusal) and a last text: a summary when solved, the reason when refused. The
// option also takes a decimal comma, as 0,15 shows, and it outweighs the file's rate.
TEST_P(SolveRiskFree, PrintsTheAnswerOrSaysWhyThereIsNone) {
  // CashOnTheLine: the riskless security carries the line through the tangency. Target risk 0.1 is
  // 0.1/0.1916629695 = 0.5217 of it, so 3/7 and 4/7 scale to 0.2236067977 and 0.298142397, and
  // cash holds the remaining 0.4782508053. The Sharpe ratio stays the tangency's. Long-only, the
  // same tangency puts nothing in cash.
  testing::ExpectSolveCase(GetParam());
}

// Rate 0.15 lies above the vertex 0.1307692308, so unconstrained it is refused. Long-only, the
// answer climbs to the top, all in security 2, with Sharpe (0.2 − 0.15)/0.3 = 1/6; at 0.2 itself
// nothing is left. Target risk 0.35 exceeds 0.3, the largest long-only risk (security 2 alone), so
// that corner is returned, while 0.1 is below 0.1664100589. Limits of 0.2 each add to 0.6, under
// 1. Test names come from each row's name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveRiskFree,
    ::testing::Values(
        RiskFreeCase{"RateFromTheFile",
                     {"--tangency"},
                     kTwoWithRate,
                     kExitSolved,
                     "1\t0.4285714286\n2\t0.5714285714\nrisk\t0.1916629695\nsharpe\t0.5590169944\n",
                     "касательный портфель: доходность 0.1571428571, риск 0.1916629695, "
                     "коэффициент Шарпа 0.5590169944 при безрисковой ставке 0.05"},
        RiskFreeCase{"OptionOverridesTheFile",
                     {"--tangency", "--risk-free", "0,15"},
                     kTwoWithRate,
                     kExitNoSolution,
                     "",
                     "безрисковая ставка 0.15 не ниже доходности портфеля наименьшего риска "
                     "0.1307692308"},
        RiskFreeCase{"LongOnlyAboveTheVertexEndsAtTheTop",
                     {"--tangency", "--long-only", "--risk-free=0.15", "--output", "tsv"},
                     kTwo,
                     kExitSolved,
                     "security\tname\tweight\ttext\tmarginal\tcontribution\tshare\n"
                     "1\t\t0\t0\t0\t0\t0\n"
                     "2\t\t1\t1\t0.300000000000000000011\t0.300000000000000000011\t"
                     "99.9999999999999999931\n"
                     "risk\t\t0.300000000000000000011\t0.3\n"
                     "sharpe\t\t0.166666666666666666658\t0.1666666667\n",
                     "коэффициент Шарпа 0.1666666667"},
        RiskFreeCase{"LongOnlyRateAtTheTop",
                     {"--tangency", "--long-only", "--risk-free", "0.2"},
                     kTwo,
                     kExitNoSolution,
                     "",
                     "не ниже наибольшей доходности 0.2, достижимой без коротких продаж"},
        RiskFreeCase{"NoRate", {"--tangency"}, kTwo, kExitBadInput, "", "не задана безрисковая"},
        RiskFreeCase{"TargetRiskWithoutRateHasNoSharpe",
                     {"--target-risk", "0.35", "--long-only", "--output", "json"},
                     kTwo,
                     kExitSolved,
                     "{\n  \"weights\": [\n"
                     "    {\"security\": 1, \"name\": null, \"weight\": 0, \"text\": \"0\", "
                     "\"marginal\": 0, \"contribution\": 0, \"share\": 0},\n"
                     "    {\"security\": 2, \"name\": null, \"weight\": 1, \"text\": \"1\", "
                     "\"marginal\": 0.300000000000000000011, \"contribution\": "
                     "0.300000000000000000011, \"share\": 99.9999999999999999931}\n  ],\n"
                     "  \"risk\": {\"value\": 0.300000000000000000011, \"text\": \"0.3\"},\n"
                     "  \"diversificationRatio\": 1,\n  \"effectiveCount\": 1,\n"
                     "  \"sharpe\": {\"value\": null, \"text\": \"\"}\n}\n",
                     "доходность 0.2, риск 0.3\n"},
        RiskFreeCase{"TargetRiskBelowTheMinimum",
                     {"--target-risk", "0.1", "--long-only"},
                     kTwo,
                     kExitNoSolution,
                     "",
                     "риск 0.1 ниже наименьшего достижимого риска 0.1664100589"},
        RiskFreeCase{
            "CashOnTheLine",
            {"--target-risk", "0.1"},
            kCash,
            kExitSolved,
            "1\t0.2236067977\n2\t0.4782508053\n3\t0.298142397\nrisk\t0.1\nsharpe\t0.5590169944\n",
            "бумага 2 без риска (нулевые дисперсия и ковариации): безрисковая ставка "
            "0.05"},
        RiskFreeCase{
            "CashTangencyHoldsNone",
            {"--tangency", "--long-only"},
            kCash,
            kExitSolved,
            "1\t0.4285714286\n2\t0\n3\t0.5714285714\nrisk\t0.1916629695\nsharpe\t0.5590169944\n",
            "коэффициент Шарпа 0.5590169944"},
        RiskFreeCase{"CashAtAnotherRate",
                     {"--tangency", "--risk-free", "0.04"},
                     kCash,
                     kExitBadInput,
                     "",
                     "бумага 2 без риска (её дисперсия и ковариации нулевые) приносит 0.05, а "
                     "безрисковая ставка 0.04"},
        RiskFreeCase{"RateNotANumber",
                     {"--tangency"},
                     kTwo + "riskfree 5%\n",
                     kExitBadInput,
                     "",
                     "безрисковая ставка не число: \"5%\""},
        RiskFreeCase{"OptionNotANumber",
                     {"--target-risk", "много"},
                     kTwo,
                     kExitBadInput,
                     "",
                     "--target-risk \"много\": риск не число"},
        RiskFreeCase{"RateAloneAddsTheSharpeRatioToThePlainAnswer",
                     {"--risk-free", "0.05"},
                     kTwo,
                     kExitSolved,
                     "1\t0.6923076923\n2\t0.3076923077\nrisk\t0.1664100589\n"
                     "sharpe\t0.4853626717\n",
                     ""},
        RiskFreeCase{"TheFilesRateOnAPlainTableAnswer",
                     {"--output", "tsv"},
                     kCashless,
                     kExitSolved,
                     "security\tname\tweight\ttext\tmarginal\tcontribution\tshare\n"
                     "1\tОблигации\t0.500000000000000000379\t0.5\t0.110940039245045824455\t"
                     "0.055470019622522912268\t30.7692307692307692631\n"
                     "2\tАкции\t0.5\t0.5\t0.249615088301353104847\t0.124807544150676552424\t"
                     "69.2307692307692307335\n"
                     "risk\t\t0.180277563773199467741\t0.1802775638\n"
                     "sharpe\t\t0.55470019622522911257\t0.5547001962\n",
                     ""},
        RiskFreeCase{
            "LongOnlyPlainAnswerInJson",
            {"--long-only", "--risk-free", "0.05", "--output", "json"},
            kTwoAtTarget,
            kExitSolved,
            "{\n  \"weights\": [\n"
            "    {\"security\": 1, \"name\": null, \"weight\": 0.499999999999999999946, "
            "\"text\": \"0.5\", \"marginal\": 0.110940039245045824387, \"contribution\": "
            "0.0554700196225229121867, \"share\": 30.7692307692307692214},\n"
            "    {\"security\": 2, \"name\": null, \"weight\": 0.500000000000000000054, "
            "\"text\": \"0.5\", \"marginal\": 0.249615088301353104928, \"contribution\": "
            "0.124807544150676552478, \"share\": 69.2307692307692307751}\n  ],\n"
            "  \"risk\": {\"value\": 0.180277563773199464664, \"text\": \"0.1802775638\"},\n"
            "  \"diversificationRatio\": 1.38675049056307280501,\n  \"effectiveCount\": 2,\n"
            "  \"sharpe\": {\"value\": 0.554700196225229122057, \"text\": \"0.5547001962\"}\n}\n",
            ""},
        RiskFreeCase{
            "ConstrainedTangencyBetweenCorners",
            {"--tangency", "--constrained"},
            kThreeHalfInSecond,
            kExitSolved,
            "1\t0.4717741935\n2\t0.5\n3\t0.02822580645\nrisk\t0.1772983458\n"
            "sharpe\t0.4996589746\n",
            "касательный портфель: доходность 0.1485887097, риск 0.1772983458, коэффициент "
            "Шарпа 0.4996589746 при безрисковой ставке 0.06"},
        RiskFreeCase{"ConstrainedTargetRiskOnTheTail",
                     {"--target-risk", "0.2433105012", "--constrained"},
                     kThreeThirdLong,
                     kExitSolved,
                     "1\t0.2\n2\t0.8\n3\t0\nrisk\t0.2433105012\nsharpe\t0.4931969619\n",
                     "портфель наибольшей доходности при заданном риске: доходность 0.18"},
        RiskFreeCase{"ConstrainedRateAboveTheTailVertex",
                     {"--tangency", "--constrained", "--risk-free", "0.14"},
                     kThreeThirdLong,
                     kExitNoSolution,
                     "",
                     "Нет касательного портфеля: ограничения не ограничивают доходность сверху, а "
                     "безрисковая ставка 0.14 не ниже 0.1307692308"},
        RiskFreeCase{"ConstrainedAtTheHighestReturn",
                     {"--tangency", "--constrained", "--risk-free", "0.15"},
                     kThreeHalfInSecond,
                     kExitNoSolution,
                     "",
                     "не ниже наибольшей доходности 0.15, достижимой при ограничениях"},
        RiskFreeCase{"ConstrainedLimitsContradict",
                     {"--tangency", "--constrained"},
                     kThree + "max 0.2 0.2 0.2\n",
                     kExitNoSolution,
                     "",
                     "Ограничения долей несовместимы: наибольшие доли бумаг в сумме меньше 1"},
        RiskFreeCase{"ConstrainedWithCash",
                     {"--tangency", "--constrained"},
                     kCash + "Мин. доля;0;0;0\n",
                     kExitNoSolution,
                     "",
                     "бумага 2 без риска (нулевые дисперсия и ковариации) не решаются с "
                     "ограничениями долей"},
        RiskFreeCase{"ExcludeEachOther",
                     {"--tangency", "--target-risk", "0.3"},
                     kTwo,
                     kExitBadInput,
                     "",
                     "--tangency и --target-risk несовместимы"},
        RiskFreeCase{"NotWithFrontier",
                     {"--tangency", "--frontier"},
                     kTwo,
                     kExitBadInput,
                     "",
                     "несовместимы с --check, --frontier и --composition"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvora
