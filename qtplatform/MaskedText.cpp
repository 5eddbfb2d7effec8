#include "MaskedText.h"

namespace kelvora {

TMaskedText::TMaskedText(const TEditMask& mask)
    : mask_(mask), chars_(static_cast<std::size_t>(mask.Size())) {}

bool TMaskedText::Load(const QString& text) {
  std::fill(chars_.begin(), chars_.end(), QChar());
  int lost = 0;
  int textPos = 0;
  int fieldStart = 0;
  for (int pos = 0; pos <= mask_.Size(); ++pos) {
    if (pos < mask_.Size() && !mask_.IsLiteral(pos)) continue;
    // Field [fieldStart, pos) takes the text up to the literal that closes it.
    int partEnd =
        pos < mask_.Size() ? static_cast<int>(text.indexOf(mask_.Literal(pos), textPos)) : -1;
    if (partEnd < 0) partEnd = static_cast<int>(text.size());
    lost += LoadField(text.mid(textPos, partEnd - textPos), fieldStart, pos);
    textPos = std::min(partEnd + 1, static_cast<int>(text.size()));
    fieldStart = pos + 1;
  }
  return lost == 0;
}

int TMaskedText::LoadField(const QString& part, int first, int last) {
  // Characters are placed in order from the aligned end; one that its position does not take
  // goes on to the next position that does (so a sign before a single digit keeps its
  // '#' position instead of being lost), one that no position takes is dropped, and a space
  // leaves its position empty.
  const bool fromRight = mask_.RightAligned();
  const int length = static_cast<int>(part.size());
  int pos = fromRight ? last - 1 : first;
  const int step = fromRight ? -1 : 1;
  int lost = 0;
  int i = 0;
  for (; i < length && pos >= first && pos < last; ++i) {
    const QChar c = part[fromRight ? length - 1 - i : i];
    if (c != QLatin1Char(' ')) {
      int taker = pos;
      while (taker >= first && taker < last && !mask_.Accepts(taker, c)) taker += step;
      if (taker < first || taker >= last) {  // no position takes it: dropped
        ++lost;
        continue;
      }
      pos = taker;
      chars_[static_cast<std::size_t>(pos)] = c;
    }
    pos += step;
  }
  // What is left once the field is full is dropped too.
  for (; i < length; ++i)
    if (part[fromRight ? length - 1 - i : i] != QLatin1Char(' ')) ++lost;
  return lost;
}

int TMaskedText::SkipLiterals(int pos) const {
  while (pos < mask_.Size() && mask_.IsLiteral(pos)) ++pos;
  return pos;
}

void TMaskedText::EraseRange(int from, int length) {
  for (int pos = std::max(from, 0); pos < std::min(from + length, mask_.Size()); ++pos)
    if (!mask_.IsLiteral(pos)) chars_[static_cast<std::size_t>(pos)] = QChar();
}

int TMaskedText::Type(QChar c, int caret, int selStart, int selLength) {
  const int from = selLength > 0 ? selStart : caret;
  for (int pos = from; pos < mask_.Size(); ++pos) {
    if (mask_.IsLiteral(pos)) {
      if (mask_.Literal(pos) != c) continue;
      EraseRange(selStart, selLength);
      return pos + 1;
    }
    if (!mask_.Accepts(pos, c)) continue;
    EraseRange(selStart, selLength);
    chars_[static_cast<std::size_t>(pos)] = c == QLatin1Char(' ') ? QChar() : c;
    return SkipLiterals(pos + 1);
  }
  return -1;
}

int TMaskedText::EraseBackward(int caret, int selStart, int selLength) {
  if (selLength > 0) {
    EraseRange(selStart, selLength);
    return selStart;
  }
  int pos = caret - 1;
  while (pos >= 0 && mask_.IsLiteral(pos)) --pos;
  if (pos < 0) return caret;
  EraseRange(pos, 1);
  return pos;
}

int TMaskedText::EraseForward(int caret, int selStart, int selLength) {
  if (selLength > 0) {
    EraseRange(selStart, selLength);
    return selStart;
  }
  EraseRange(SkipLiterals(caret), 1);
  return caret;
}

QString TMaskedText::DisplayText() const {
  QString text;
  for (int pos = 0; pos < mask_.Size(); ++pos) {
    const QChar c = chars_[static_cast<std::size_t>(pos)];
    text += mask_.IsLiteral(pos) ? mask_.Literal(pos) : (c.isNull() ? mask_.BlankChar() : c);
  }
  return text;
}

QString TMaskedText::HandedBackText() const {
  QString text;
  for (int pos = 0; pos < mask_.Size(); ++pos) {
    const QChar c = chars_[static_cast<std::size_t>(pos)];
    if (mask_.IsLiteral(pos)) {
      if (mask_.SaveLiterals()) text += mask_.Literal(pos);
    } else {
      text += c.isNull() ? QChar(QLatin1Char(' ')) : c;
    }
  }
  return text;
}

}  // namespace kelvora
