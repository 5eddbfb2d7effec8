#pragma once

// A status bar of three panels (250 and 110 pixels wide, the last one reaching the right end)
// with a size grip. With AutoHint on, panel 0 is the hint line: it shows the hint of the
// control under the pointer in the same window, or of its nearest enclosing control that has
// one, and is emptied where none has one.

#include <QLabel>
#include <QWidget>
#include <array>

#include "platform/NotifyEvent.h"

class QSizeGrip;

namespace kelvora {

class TStatusPanel : public QLabel {
 public:
  explicit TStatusPanel(Qt::Alignment alignment, QWidget* parent);
  QString Text() const { return text(); }
  void SetText(const QString& text) { setText(text); }
};

class TStatusBar : public QWidget, public TObject {
 public:
  static constexpr int kPanelCount = 3;

  explicit TStatusBar(QWidget* parent = nullptr);
  ~TStatusBar() override;

  TStatusPanel* Panels(int index) const { return FPanels.at(static_cast<size_t>(index)); }

  bool AutoHint() const { return FHintTracker != nullptr; }
  void SetAutoHint(bool on);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class THintTracker;
  void PlacePanels();

  std::array<TStatusPanel*, kPanelCount> FPanels{};
  QSizeGrip* FSizeGrip = nullptr;
  THintTracker* FHintTracker = nullptr;
};

}  // namespace kelvora
