#pragma once

// Alignment of controls to the edges of their parent, in the manner of a classic form
// designer: top-aligned controls stack from the top, bottom-aligned from the bottom, then
// left and right ones take their widths from the remaining strip, and a client-aligned control
// fills what is left. Aligned controls keep their own height (top, bottom) or width (left,
// right); controls that are not aligned keep their position.

#include <QMargins>

class QWidget;

namespace kelvora {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

void SetAlign(QWidget* control, TAlign align);
TAlign Align(const QWidget* control);

// Makes `container` align its children whenever it is resized or its children change.
// `clientInset` is the border that aligned children leave free (a bevel, a group caption);
// calling it again only changes the inset.
void EnableAlignment(QWidget* container, QMargins clientInset = {});
// Aligns the children of `container` now (nothing while alignment is held off).
void Realign(QWidget* container);
// Aligns every container from `root` down, parents before children.
void RealignTree(QWidget* root);

// Holds alignment off while a form is being built, so that controls are ordered by their
// designed positions rather than by where an earlier, partial alignment put them. The
// builder realigns the tree once the lock is gone.
class TAlignmentLock {
 public:
  TAlignmentLock();
  ~TAlignmentLock();
  TAlignmentLock(const TAlignmentLock&) = delete;
  TAlignmentLock& operator=(const TAlignmentLock&) = delete;
};

}  // namespace kelvora
