// Loading the tables into working storage: the count, the orientation of the grid, the
// message for an unreadable cell and freeing a partial load.

#include <gtest/gtest.h>

#include <string>

#include "CalcTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/Synchronizer.h"

namespace kelvora::test {
namespace {

class LoadProblemTest : public ::testing::Test {
 protected:
  void SetUp() override { Synchronizer::SetMainThread(); }
};

TEST_F(LoadProblemTest, CountIsGridRowsMinusHeader) {
  TCalcHarness harness(IdentityProblem(3), 0.1L);
  harness.Calc().PrepareStorage();
  EXPECT_EQ(harness.Calc().Count(), 3u);
  EXPECT_TRUE(harness.Calc().HasStorage());
  EXPECT_EQ(harness.Calc().MinRisk(), -1.0L);
}

// A load fills the inverse with the identity and the products with zeros: solving the
// identity problem then gives the textbook weights exactly.
TEST_F(LoadProblemTest, LoadedStorageStartsTheSolverFromIdentity) {
  TCalcHarness harness(IdentityProblem(2), 1.5L);
  harness.Calc().PrepareStorage();
  ASSERT_TRUE(harness.Calc().Solve());
  EXPECT_EQ(harness.Calc().Weight(0), 0.5L);
  EXPECT_EQ(harness.Calc().Weight(1), 0.5L);
}

// PrepareStorage twice: the first storage is freed before the second load (ASan reports a
// leak otherwise) and the second load is as good as the first.
TEST_F(LoadProblemTest, SecondPrepareReplacesStorage) {
  TCalcHarness harness(IdentityProblem(4), 1.5L);
  harness.Calc().PrepareStorage();
  harness.Calc().PrepareStorage();
  EXPECT_EQ(harness.Calc().Count(), 4u);
  EXPECT_TRUE(harness.Calc().Solve());
}

TEST_F(LoadProblemTest, FreeStorageTwiceFreesOnce) {
  TCalcHarness harness(IdentityProblem(3), 0.1L);
  harness.Calc().PrepareStorage();
  harness.Calc().FreeStorage();
  EXPECT_FALSE(harness.Calc().HasStorage());
  harness.Calc().FreeStorage();
  EXPECT_FALSE(harness.Calc().HasStorage());
}

TEST_F(LoadProblemTest, NeverLoadedHoldsNoStorage) {
  TCalcHarness harness(IdentityProblem(3), 0.1L);
  EXPECT_FALSE(harness.Calc().HasStorage());
  harness.Destroy();
  EXPECT_TRUE(harness.reporter.messages.empty());
}

struct UnreadableCellCase {
  std::string name;
  int count;
  // The bad text goes into grid cell (column, row), or into return `row` when column is 0.
  int column;
  int row;
  std::string expectedNumbers;  // "a, b матрицы или строке c"

  friend void PrintTo(const UnreadableCellCase& c, std::ostream* os) { *os << c.name; }
};

class UnreadableCellTest : public LoadProblemTest,
                           public ::testing::WithParamInterface<UnreadableCellCase> {};

// The load stops at the bad cell with one message and EConvertError; what was allocated so
// far is freed when the calculator is destroyed (ASan and LSan check that in the sanitised
// run).
TEST_P(UnreadableCellTest, ReportsCellThenThrowsAndFreesPartialLoad) {
  const UnreadableCellCase& c = GetParam();
  TGridProblem problem = IdentityProblem(c.count);
  if (c.column == 0) {
    problem.returns[c.row - 1] = "0,1x";
  } else {
    problem.gridRows[c.row - 1][c.column - 1] = "";
  }
  TCalcHarness harness(problem, 0.1L);
  EXPECT_THROW(harness.Calc().PrepareStorage(), EConvertError);
  ASSERT_EQ(harness.reporter.messages.size(), 1u);
  EXPECT_EQ(harness.reporter.messages[0].caption, "Ошибка");
  EXPECT_EQ(harness.reporter.messages[0].text,
            "Ошибка в ячейке " + c.expectedNumbers + " таблицы доходностей");
  EXPECT_TRUE(harness.Calc().HasStorage());
  harness.Destroy();
}

INSTANTIATE_TEST_SUITE_P(
    Cells, UnreadableCellTest,
    ::testing::Values(UnreadableCellCase{"Grid2x3Of3", 3, 2, 3, "2, 3 матрицы или строке 2"},
                      UnreadableCellCase{"Grid1x1Of3", 3, 1, 1, "1, 1 матрицы или строке 1"},
                      UnreadableCellCase{"Grid3x3Of3", 3, 3, 3, "3, 3 матрицы или строке 3"},
                      UnreadableCellCase{"Return1Of3", 3, 0, 1, "1, 1 матрицы или строке 1"},
                      UnreadableCellCase{"Return2Of3", 3, 0, 2, "2, 4 матрицы или строке 2"},
                      UnreadableCellCase{"Return3Of3", 3, 0, 3, "3, 4 матрицы или строке 3"},
                      UnreadableCellCase{"Grid11x12Of12", 12, 11, 12,
                                         "11, 12 матрицы или строке 11"}),
    [](const ::testing::TestParamInfo<UnreadableCellCase>& testCase) {
      return testCase.param.name;
    });

}  // namespace
}  // namespace kelvora::test
