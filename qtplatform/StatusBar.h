#pragma once

// A status bar of three panels (250 and 110 pixels wide, the last one reaching the right end)
// with a size grip. With AutoHint on, panel 0 is the hint line: it shows the status tips that
// reach its window, as the pointer enters a control with one and leaves it.

#include <QLabel>
#include <QWidget>
#include <array>

class QSizeGrip;

namespace kelvora {

class TStatusPanel : public QLabel {
 public:
  explicit TStatusPanel(Qt::Alignment alignment, QWidget* parent);
  QString Text() const { return text(); }
  void SetText(const QString& text) { setText(text); }
};

class TStatusBar : public QWidget {
 public:
  static constexpr int kPanelCount = 3;

  explicit TStatusBar(QWidget* parent = nullptr);
  ~TStatusBar() override;

  TStatusPanel* Panels(int index) const { return FPanels.at(static_cast<size_t>(index)); }

  bool AutoHint() const { return FHintWindow != nullptr; }
  // Follows the status tips of the window the bar is in when it is switched on.
  void SetAutoHint(bool on);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlacePanels();

  std::array<TStatusPanel*, kPanelCount> FPanels{};
  QSizeGrip* FSizeGrip = nullptr;
  QWidget* FHintWindow = nullptr;
};

}  // namespace kelvora
