#pragma once

// A stopped run says so in the status bar: the weights and the risk on screen are not its
// own. The status panel keeps "Остановлен" as after every run; the wide last panel carries the
// notice until the next run starts, then its own text again.

namespace kelvora {

class TStatusBar;

inline constexpr const char* kRunStoppedNotice = "Расчёт прерван: веса и риск не изменились";

void ShowRunStopped(TStatusBar& bar);
void ClearRunNotice(TStatusBar& bar);

}  // namespace kelvora
