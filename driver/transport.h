// The transport: Play, Stop, Record, Pause and Start, the recording's time
// limit (WM_TIMER) and the stop at WM_CLOSE.  Every handler runs on the
// main thread inside WNDPROC; the driver plays and records in the
// background and tells its activity only through its status word.
#pragma once

#include <win16.h>

// A recording stops at the first timer message at or after this many
// milliseconds; the timer comes every RECORD_TIMER_MS.
constexpr DWORD RECORD_LIMIT_MS = 9000;
constexpr UINT RECORD_TIMER_ID = 1;
constexpr UINT RECORD_TIMER_MS = 100;
// The card records at no more than this rate.
constexpr LONG RECORD_RATE_MAX = 12000;

// What a transport command does, decided from the flags and the status
// word alone; the handlers below carry it out.
enum TRANSPORTEVENT { TE_PLAY, TE_STOP, TE_PAUSE, TE_START, TE_CLOSE };

struct TRANSPORTSTEP {
    int nCalls;            // driver functions to call, in order
    WORD wFunction[2];
    int bPaused;           // bPaused afterwards
    int bNoVoice;          // Play: no image, tell the user and call nothing
    int bRecordingStop;    // Stop: end the recording instead of the calls
    int bStartRecording;   // Start: a prepared recording begins
};

// The arguments are bRecord, bRecordStarted, the status word, bPaused and
// bDataFileLoaded as they are when the command arrives.
TRANSPORTSTEP TransportStep(TRANSPORTEVENT event, int bRecording, int bStarted, WORD wStatus,
                            int bIsPaused, int bLoaded);

// The samples a recording of ulElapsed milliseconds at lRate Hz holds:
// (ulElapsed / 1000.0) x lRate truncated, no more than RECORD_SAMPLES_MAX.
LONG RecordedSamples(DWORD ulElapsed, LONG lRate);
// 1 when the timer message at ulElapsed milliseconds ends the recording.
int RecordingTimeIsUp(DWORD ulElapsed);

// The handlers, one per command.  hMenu is the main window's menu, whose
// File and Edit popups a recording grays.
void PlayVoice(HWND hwnd);
void StopVoice(HWND hwnd, HMENU hMenu);
void RecordVoice(HWND hwnd, HMENU hMenu);
void PauseVoice(HWND hwnd);
void StartRecording(HWND hwnd);
// WM_TIMER, before the default processing.
void RecordTimer(HWND hwnd);
// WM_CLOSE, before the default processing destroys the window: stops any
// voice and turns the speaker off; an armed or running recording is dropped.
void CloseVoice(HWND hwnd);

extern DWORD dwTime;          // tick count when the recording started
extern int bRecordStarted;    // the armed recording has started (function 7 went out)

void ResetTransportState();
