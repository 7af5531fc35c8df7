#pragma once
// The procedures of the program's two timers and the start-up overdue pass.

class CSabloDlg;

// 750 ms: chime and tray icon refresh.
void ChimeTick(CSabloDlg& dlg);
// 5000 ms: name-day popup, pause reminder, due notes, alarm repetition.
void AlarmWatchTick(CSabloDlg& dlg);
// Opens, one after another, the notes that fell due while the program was not running.
void StartupOverduePass(CSabloDlg& dlg);
