#include <string>

#include <gtest/gtest.h>

#include "platform/MessageReporter.h"

namespace kelvora {
namespace {

class RecordingReporter final : public IMessageReporter {
 public:
  void ShowError(const std::string& caption, const std::string& text) override {
    lastCaption = caption;
    lastText = text;
  }
  std::string lastCaption;
  std::string lastText;
};

TEST(TStderrReporter, WritesTheTextAloneOnALine) {
  ::testing::internal::CaptureStderr();
  TStderrReporter().ShowError("Ошибка", "Ошибка в ячейке 1, 2");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Ошибка в ячейке 1, 2\n");
}

TEST(DefaultReporter, IsStandardErrorUntilReplacedAndAfterReset) {
  EXPECT_NE(dynamic_cast<TStderrReporter*>(&DefaultReporter()), nullptr);

  RecordingReporter recording;
  SetDefaultReporter(&recording);
  DefaultReporter().ShowError("caption", "text");
  EXPECT_EQ(recording.lastCaption, "caption");
  EXPECT_EQ(recording.lastText, "text");

  SetDefaultReporter(nullptr);
  EXPECT_NE(dynamic_cast<TStderrReporter*>(&DefaultReporter()), nullptr);
}

TEST(ProgramFileName, IsTheFileNameWithoutDirectory) {
  EXPECT_EQ(ProgramFileName(), "kelvora_core_tests");
}

}  // namespace
}  // namespace kelvora
