/*
 * Plays a clip of frame resources in a widget. SetClip loads consecutive frames. A QTimer started
 * by SetActive advances the index every 90 ms through NextFrame. paintEvent draws the current
 * frame centred.
 */
#include "Animate.h"

#include <QPainter>

#include "Resources.h"
#include "platform/Exceptions.h"

namespace kelvora {
namespace {
constexpr int kFrameIntervalMs = 90;
constexpr int kMaxFrames = 100;

QString FrameName(const QString& clipName, int index) {
  // The index is padded to two digits, so frame 7 of clip c is c_07.
  return QStringLiteral("%1_%2").arg(clipName).arg(index, 2, 10, QLatin1Char('0'));
}
}  // namespace

TAnimate::TAnimate(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  FTimer.setInterval(kFrameIntervalMs);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { NextFrame(); });
}

void TAnimate::SetClip(const QString& clipName) {
  std::vector<QPixmap> frames;
  // Loading stops at the first missing index or after 100 frames, so a gap in the numbering ends
  // the clip.
  for (int i = 0; i < kMaxFrames && ResourceExists(FrameName(clipName, i)); ++i)
    frames.push_back(QPixmap::fromImage(LoadBitmapResource(FrameName(clipName, i))));
  if (frames.empty())
    throw Exception(QStringLiteral("Ресурс %1 не найден").arg(clipName).toStdString());
  // Frames are replaced only once the clip has loaded, so a throw leaves the old clip shown.
  FFrames = std::move(frames);
  FCurrentFrame = 0;
  update();
}

void TAnimate::SetActive(bool active) {
  if (active == Active()) return;
  FCurrentFrame = 0;
  if (active)
    FTimer.start();
  else
    FTimer.stop();
  update();
}

void TAnimate::NextFrame() {
  if (FFrames.empty()) return;
  FCurrentFrame = (FCurrentFrame + 1) % FrameCount();
  update();
}

void TAnimate::paintEvent(QPaintEvent* /*event*/) {
  if (FFrames.empty()) return;
  QPainter painter(this);
  const QPixmap& frame = FFrames[static_cast<size_t>(FCurrentFrame)];
  painter.drawPixmap((width() - frame.width()) / 2, (height() - frame.height()) / 2, frame);
}

}  // namespace kelvora
