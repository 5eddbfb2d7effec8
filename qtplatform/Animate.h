#pragma once

// A small looping animation drawn centred on a transparent background. Its clip is a run of
// frame resources named <clip>_00, <clip>_01, ...; while inactive it shows the first frame.

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace kelvora {

class TAnimate : public QWidget {
 public:
  explicit TAnimate(QWidget* parent = nullptr);

  // Loads the frames; throws kelvora::Exception when the clip has none.
  void SetClip(const QString& clipName);
  int FrameCount() const { return static_cast<int>(FFrames.size()); }
  int CurrentFrame() const { return FCurrentFrame; }

  // Activating plays the clip from the first frame, repeating without end; deactivating
  // stops it and shows the first frame again.
  bool Active() const { return FTimer.isActive(); }
  void SetActive(bool active);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void NextFrame();

  std::vector<QPixmap> FFrames;
  int FCurrentFrame = 0;
  QTimer FTimer;
};

}  // namespace kelvora
