/*
 * Checks the error reporter. The stderr reporter writes only the text and a newline, dropping the
 * caption. DefaultReporter starts as a stderr reporter, SetDefaultReporter swaps in another, and
 * passing nullptr brings the stderr one back.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/MessageReporter.h"
#include "support/RecordingReporter.h"

namespace kelvora {
namespace {

TEST(TStderrReporter, WritesTheTextAloneOnALine) {
  ::testing::internal::CaptureStderr();
  TStderrReporter().ShowError("Ошибка", "Ошибка в ячейке 1, 2");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Ошибка в ячейке 1, 2\n");
}

TEST(DefaultReporter, IsStandardErrorUntilReplacedAndAfterReset) {
  EXPECT_NE(dynamic_cast<TStderrReporter*>(&DefaultReporter()), nullptr);

  kelvora::testing::TRecordingReporter recording;
  SetDefaultReporter(&recording);
  DefaultReporter().ShowError("caption", "text");
  ASSERT_EQ(recording.messages.size(), 1u);
  EXPECT_EQ(recording.messages[0].caption, "caption");
  EXPECT_EQ(recording.messages[0].text, "text");

  // Resetting here also keeps the local recording reporter from staying installed after it goes
  // out of scope.
  SetDefaultReporter(nullptr);
  EXPECT_NE(dynamic_cast<TStderrReporter*>(&DefaultReporter()), nullptr);
}

TEST(ProgramFileName, IsTheFileNameWithoutDirectory) {
  EXPECT_EQ(ProgramFileName(), "kelvora_core_tests");
}

}  // namespace
}  // namespace kelvora
