/*
 * Writes computed numbers with FloatToStrF in general format, using the shared precision and
 * exponent-digit constants, with an optional explicit separator.
 */
#include "calc/ResultFormat.h"

#include "platform/FloatConvert.h"

namespace kelvora {

std::string ResultNumberText(Extended value) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, kResultPrecision, kResultDigits);
}

std::string ResultNumberText(Extended value, char separator) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, kResultPrecision, kResultDigits, separator);
}

}  // namespace kelvora
