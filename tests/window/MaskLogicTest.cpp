// The mask logic on its own, as plain functions: reading a mask, fitting a cell text into it
// (and whether the mask holds the text at all), typing and erasing.

#include <gtest/gtest.h>

#include <QString>

#include "qtplatform/EditMask.h"
#include "qtplatform/MaskedText.h"

namespace kelvora {
namespace {

const QString kOffDiagonal = QStringLiteral("!#0,00000;1;_");
const QString kDiagonal = QStringLiteral("!0,00000;1;_");
const QString kReturns = QStringLiteral("!00,00000;1;_");

TEST(EditMask, ReadsTemplateAlignmentLiteralsAndBlank) {
  const TEditMask mask(kOffDiagonal);
  EXPECT_TRUE(mask.RightAligned());
  EXPECT_TRUE(mask.SaveLiterals());
  EXPECT_EQ(mask.BlankChar(), QLatin1Char('_'));
  ASSERT_EQ(mask.Size(), 8);
  EXPECT_TRUE(mask.IsLiteral(2));
  EXPECT_EQ(mask.Literal(2), QLatin1Char(','));
  for (int pos : {0, 1, 3, 7}) EXPECT_FALSE(mask.IsLiteral(pos)) << pos;

  const TEditMask plain(QStringLiteral("00.0;0; "));
  EXPECT_FALSE(plain.RightAligned());
  EXPECT_FALSE(plain.SaveLiterals());
  EXPECT_EQ(plain.BlankChar(), QLatin1Char(' '));
}

struct AcceptCase {
  int pos;  // in "#0,00000"
  char c;
  bool accepted;
};

TEST(EditMask, PositionsTakeWhatTheirKindAllows) {
  const TEditMask mask(kOffDiagonal);
  const AcceptCase cases[] = {{0, '7', true},  {0, '-', true},  {0, '+', true},
                              {0, ' ', true},  {0, 'e', false}, {1, '7', true},
                              {1, '-', false}, {1, ' ', false}, {2, ',', false}};
  for (const AcceptCase& c : cases)
    EXPECT_EQ(mask.Accepts(c.pos, QLatin1Char(c.c)), c.accepted) << c.pos << " '" << c.c << "'";
}

struct FitCase {
  const char* name;
  const QString& mask;
  const char* text;
  bool holds;
  const char* handedBack;  // nullptr: not checked (the mask does not hold the text)
};

// Whether the mask holds a text decides whether the cell editor uses it: a text it does not
// hold would lose characters, and a visit to the cell would rewrite it.
TEST(MaskedText, LoadFitsTheTextAndTellsWhetherTheMaskHoldsIt) {
  const FitCase cases[] = {
      {"zero, sign position left blank", kOffDiagonal, "0,00000", true, " 0,00000"},
      {"negative covariance", kOffDiagonal, "-0,01", true, "-0,   01"},
      {"sign before one digit keeps its place", kOffDiagonal, "-,25000", true, "- ,25000"},
      {"no separator", kDiagonal, "5", true, "5,     "},
      {"empty", kReturns, "", true, "  ,     "},
      {"full width", kReturns, "12,34567", true, "12,34567"},
      {"typed blanks", kReturns, "5 ,5    ", true, "5 ,5    "},
      {"long fraction", kReturns, "0,0123456", false, " 0,23456"},
      {"long fraction in the grid", kOffDiagonal, "0,0123456", false, nullptr},
      {"exponent", kReturns, "1,5E-3", false, nullptr},
      {"exponent in the grid", kOffDiagonal, "1E-3", false, nullptr},
      {"negative return", kReturns, "-0,05", false, " 0,   05"},
      {"negative variance", kDiagonal, "-0,04", false, nullptr},
      {"three integer digits", kOffDiagonal, "123,5", false, nullptr},
      {"a second separator", kOffDiagonal, "1,2,3", false, nullptr},
  };
  for (const FitCase& c : cases) {
    TMaskedText masked{TEditMask(c.mask)};
    EXPECT_EQ(masked.Load(QString::fromUtf8(c.text)), c.holds) << c.name;
    if (c.handedBack != nullptr) {
      EXPECT_EQ(masked.HandedBackText(), QString::fromUtf8(c.handedBack)) << c.name;
    }
  }
}

TEST(MaskedText, DisplayShowsBlanksAsTheBlankCharacter) {
  TMaskedText masked{TEditMask(kOffDiagonal)};
  masked.Load(QStringLiteral("-,25"));
  EXPECT_EQ(masked.DisplayText(), QStringLiteral("-_,___25"));
}

// Each step starts from the zero text of the off-diagonal mask, caret and selection given.
struct EditCase {
  const char* name;
  char op;  // 't' types `c`, 'b' Backspace, 'd' Delete
  char c;
  int caret;
  int selStart;
  int selLength;
  int newCaret;
  const char* handedBack;
};

TEST(MaskedText, TypingAndErasingFollowThePositions) {
  const EditCase cases[] = {
      {"type over the sign position", 't', '-', 0, 0, 0, 1, "-0,00000"},
      {"a digit passes the separator", 't', '5', 1, 0, 0, 3, " 5,00000"},
      {"the separator moves the caret past it", 't', ',', 0, 0, 0, 3, " 0,00000"},
      {"a refused character changes nothing", 't', 'x', 0, 0, 0, -1, " 0,00000"},
      {"typing empties the selection first", 't', '7', 0, 0, 8, 1, "7 ,     "},
      {"backspace skips the separator", 'b', 0, 3, 0, 0, 1, "  ,00000"},
      {"backspace empties the selection", 'b', 0, 5, 3, 2, 3, " 0,  000"},
      {"delete at the caret", 'd', 0, 1, 0, 0, 1, "  ,00000"},
      {"delete on the separator empties the next", 'd', 0, 2, 0, 0, 2, " 0, 0000"},
  };
  for (const EditCase& c : cases) {
    TMaskedText masked{TEditMask(kOffDiagonal)};
    masked.Load(QStringLiteral("0,00000"));
    int caret = -2;
    if (c.op == 't') caret = masked.Type(QLatin1Char(c.c), c.caret, c.selStart, c.selLength);
    if (c.op == 'b') caret = masked.EraseBackward(c.caret, c.selStart, c.selLength);
    if (c.op == 'd') caret = masked.EraseForward(c.caret, c.selStart, c.selLength);
    EXPECT_EQ(caret, c.newCaret) << c.name;
    EXPECT_EQ(masked.HandedBackText(), QString::fromUtf8(c.handedBack)) << c.name;
  }
}

}  // namespace
}  // namespace kelvora
