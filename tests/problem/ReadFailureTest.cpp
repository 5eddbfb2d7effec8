// A device that fails part-way through a problem file: every reader ends with its ordinary
// error, naming the system's reason and the line reached, never with the stream's exception.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "problem/ProblemFile.h"
#include "problem/ProblemTextFile.h"
#include "support/FailingStream.h"

namespace kelvora {
namespace {

using testing::TFailingStream;

const std::string kText =
    "# three securities\n3\n0.15\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n";
const std::string kTable =
    "Бумага;A;B;C\r\nДоходность;0,1;0,15;0,2\r\nA;0,04;0,01;0\r\nB;0,01;0,09;0,02\r\n"
    "C;0;0,02;0,16\r\nЦелевая доходность;0,15\r\n";

// The line holding the first byte not read: 0 when nothing was read.
std::int64_t LineReached(const std::string& text, std::size_t goodBytes) {
  if (goodBytes == 0) return 0;
  std::int64_t line = 1;
  for (std::size_t k = 0; k < goodBytes; ++k) line += text[k] == '\n' ? 1 : 0;
  return line;
}

std::string Expected(const std::string& reason, std::int64_t line) {
  return line == 0 ? reason : reason + " на строке " + std::to_string(line);
}

// Every cut of both formats, through the reader that tells them apart and the text reader.
TEST(ReadFailureTest, EveryReaderNamesTheReasonAndTheLineReached) {
  struct Case {
    const char* name;
    const std::string* text;
    bool textReaderToo;
  };
  for (const Case& c : {Case{"text", &kText, true}, Case{"table", &kTable, false}}) {
    const std::string& text = *c.text;
    for (std::size_t good = 0; good < text.size(); ++good) {
      const std::string expected = Expected("ошибка ввода-вывода", LineReached(text, good));
      TFailingStream in(text, good);
      try {
        ReadProblemFile(in, ',');
        ADD_FAILURE() << c.name << " cut at " << good << ": read";
      } catch (const EProblemReadError& e) {
        EXPECT_EQ(e.what(), expected) << c.name << " cut at " << good;
        EXPECT_EQ(e.Line(), LineReached(text, good));
      }
      if (!c.textReaderToo) continue;
      TFailingStream direct(text, good);
      try {
        ReadProblemTextFile(direct);
        ADD_FAILURE() << "text reader cut at " << good << ": read";
      } catch (const EProblemReadError& e) {
        EXPECT_EQ(e.what(), expected) << "text reader cut at " << good;
      }
    }
  }
}

// The system's own reason, whatever it is, in the program's words.
TEST(ReadFailureTest, SaysTheSystemsReason) {
  struct Case {
    int error;
    const char* reason;
  };
  for (const Case& c :
       {Case{EIO, "ошибка ввода-вывода"}, Case{EISDIR, "это каталог"}, Case{EACCES, "нет доступа"},
        Case{ESTALE, "сетевой файл больше недоступен"}, Case{EHWPOISON, "системная ошибка 133"}}) {
    TFailingStream in(kText, 25, c.error);
    try {
      ReadProblemFile(in, '.');
      ADD_FAILURE() << c.reason;
    } catch (const EProblemReadError& e) {
      EXPECT_EQ(e.what(), std::string(c.reason) + " на строке 3");
    }
  }
}

// A device that fails just after the last byte still fails the reading: nothing tells the
// reader that the file ended there.
TEST(ReadFailureTest, AFailureAtTheVeryEndIsStillAFailure) {
  for (const std::string* text : {&kText, &kTable}) {
    TFailingStream in(*text, text->size());
    EXPECT_THROW(ReadProblemFile(in, ','), EProblemReadError);
  }
}

}  // namespace
}  // namespace kelvora
