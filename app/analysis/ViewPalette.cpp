#include "app/analysis/ViewPalette.h"

#include <array>

namespace kelvora {

QColor SecurityColour(int index) {
  // Twelve colours that stay apart from one another and from the grey of «Прочие».
  static constexpr std::array<QRgb, 12> kColours = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728,
                                                    0x9467bd, 0x8c564b, 0xe377c2, 0xbcbd22,
                                                    0x17becf, 0x393b79, 0xad494a, 0x637939};
  return QColor(kColours[static_cast<std::size_t>(index) % kColours.size()]);
}

}  // namespace kelvora
