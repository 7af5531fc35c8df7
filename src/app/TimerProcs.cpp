#include "app/TimerProcs.h"

// The chime, the alarm watch and the overdue pass are filled in by their own
// changes; until then the timers run and do nothing.
void ChimeTick(CSabloDlg&) {}
void AlarmWatchTick(CSabloDlg&) {}
void StartupOverduePass(CSabloDlg&) {}
