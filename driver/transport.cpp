// The transport: playing the voice image, pausing and stopping it, and
// recording a new one of up to nine seconds.

#include "driver/transport.h"

#include <cstring>

#include "driver/ct_voice.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "view/layout.h"
#include "voice/voice_file.h"
#include "voice/voice_image.h"

DWORD dwTime;
int bRecordStarted;

TRANSPORTSTEP TransportStep(TRANSPORTEVENT event, int bRecording, int bStarted, WORD wStatus,
                            int bIsPaused, int bLoaded) {
    TRANSPORTSTEP step = {};
    step.bPaused = bIsPaused;
    switch (event) {
        case TE_PLAY:
            // The status word and bPaused are not looked at: a Play while
            // paused leaves bPaused set.
            if (!bLoaded) {
                step.bNoVoice = 1;
            } else {
                step.nCalls = 1;
                step.wFunction[0] = ctvoice::kOutputVoice;
            }
            break;
        case TE_STOP:
            if (bRecording) {
                step.bRecordingStop = 1;
            } else if (wStatus) {
                // Paused output is continued before it is stopped.
                if (bIsPaused) step.wFunction[step.nCalls++] = ctvoice::kContinueVoice;
                step.wFunction[step.nCalls++] = ctvoice::kStopVoice;
                step.bPaused = 0;
            }
            break;
        case TE_PAUSE:
            // A running recording keeps the status word set too, but only
            // output pauses.
            if (wStatus && !bRecording) {
                step.nCalls = 1;
                step.wFunction[0] = bIsPaused ? ctvoice::kContinueVoice : ctvoice::kPauseVoice;
                step.bPaused = !bIsPaused;
            }
            break;
        case TE_START:
            // Only a prepared recording that has not begun yet starts; the
            // Start button exists for nothing else.
            step.bStartRecording = bRecording && !bStarted;
            break;
        case TE_CLOSE:
            // Stopped at once, paused or not.
            if (wStatus) {
                step.nCalls = 1;
                step.wFunction[0] = ctvoice::kStopVoice;
            }
            break;
    }
    return step;
}

LONG RecordedSamples(DWORD ulElapsed, LONG lRate) {
    double x = (ulElapsed / 1000.0) * lRate;
    if (x >= RECORD_SAMPLES_MAX) x = RECORD_SAMPLES_MAX;
    if (x < 0) x = 0;
    return static_cast<LONG>(x);
}

int RecordingTimeIsUp(DWORD ulElapsed) { return ulElapsed >= RECORD_LIMIT_MS; }

// The real-mode address of the image's first data block, in ES:DI.
static void VoiceBlockAddress(RMODE_CALL& RealModeRegs) {
    RealModeRegs.es = HIWORD(dwDosMemoryData);
    RealModeRegs.edi = spDataBlockHeader.offset();
}

static void Speaker(RMODE_CALL& RealModeRegs, int bOn) {
    RealModeRegs.eax = bOn ? 1 : 0;
    RealModeRegs = CallDriver(RealModeRegs, ctvoice::kSpeaker);
}

// The controls and menus of a recording, armed (bRecording 1) or not.
static void ShowRecordControls(HWND hwnd, HMENU hMenu, int bRecording) {
    int nShow = bRecording ? SW_HIDE : SW_SHOWNORMAL;
    UINT uMenu = MF_BYPOSITION | (bRecording ? MF_GRAYED : MF_ENABLED);

    if (bRecording) {
        ShowWindow(hwndbutton[4], SW_SHOWNORMAL);
    } else {
        EnableWindow(hwndbutton[4], TRUE);
        ShowWindow(hwndbutton[4], SW_HIDE);
    }
    ShowWindow(hwndscroll, nShow);
    ShowWindow(hwndstatic, nShow);
    for (int i = 0; i < 4; i++) EnableWindow(hwndbutton[i], !bRecording);
    EnableMenuItem(hMenu, 0, uMenu);
    EnableMenuItem(hMenu, 1, uMenu);
    DrawMenuBar(hwnd);
}

// Ends the recording, started or only armed, and makes it the voice image
// "Untitled.VOC".  A recording that never started holds no samples.
static void RecordingStop(HWND hwnd, HMENU hMenu) {
    RMODE_CALL RealModeRegs = {};
    DWORD ulTemp;
    LONG n;

    KillTimer(hwnd, RECORD_TIMER_ID);
    ulTemp = bRecordStarted ? GetCurrentTime() - dwTime : 0;
    RealModeRegs = CallDriver(RealModeRegs, ctvoice::kStopVoice);
    Speaker(RealModeRegs, 1);

    ShowRecordControls(hwnd, hMenu, 0);

    bDataSaved = 0;
    std::strcpy(szFileName, "Untitled.VOC");

    n = RecordedSamples(ulTemp, lSamplingRate);
    spDataBlockHeader->LoBlkLength = static_cast<WORD>((n + 2) % 65536);
    spDataBlockHeader->HiBlkLength = static_cast<BYTE>((n + 2) / 65536);
    bpDataBytes[0] = 128;
    bpDataBytes[n] = 0;
    lFileLength = n + VOC_HEADER_BYTES + VOICE_BLOCK_HEADER_BYTES + 1;

    bDataFileLoaded = 1;
    InvalidateRect(hwnd, nullptr, TRUE);
    bRecord = 0;
    bRecordStarted = 0;
}

// Calls the functions a step names, in order, in one register block.
static void CallSteps(const TRANSPORTSTEP& step) {
    RMODE_CALL RealModeRegs = {};
    for (int i = 0; i < step.nCalls; i++)
        RealModeRegs = CallDriver(RealModeRegs, step.wFunction[i]);
}

void PlayVoice(HWND hwnd) {
    TRANSPORTSTEP step =
        TransportStep(TE_PLAY, bRecord, bRecordStarted, 0, bPaused, bDataFileLoaded);
    RMODE_CALL RealModeRegs = {};

    if (step.bNoVoice) {
        MessageBox(hwnd, "No voice data in memory!", "Corvane Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    VoiceBlockAddress(RealModeRegs);
    RealModeRegs = CallDriver(RealModeRegs, step.wFunction[0]);
}

void StopVoice(HWND hwnd, HMENU hMenu) {
    TRANSPORTSTEP step = TransportStep(TE_STOP, bRecord, bRecordStarted, DriverStatus(), bPaused,
                                       bDataFileLoaded);
    if (step.bRecordingStop) {
        RecordingStop(hwnd, hMenu);
        return;
    }
    CallSteps(step);
    bPaused = step.bPaused;
}

void RecordVoice(HWND hwnd, HMENU hMenu) {
    SendMessage(hwnd, WM_COMMAND, ID_STOP, 0);
    New();
    if (bCancel) return;
    if (!RecordData()) return;
    bRecord = 1;
    bRecordStarted = 0;
    ShowRecordControls(hwnd, hMenu, 1);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void PauseVoice(HWND hwnd) {
    TRANSPORTSTEP step = TransportStep(TE_PAUSE, bRecord, bRecordStarted, DriverStatus(), bPaused,
                                       bDataFileLoaded);
    CallSteps(step);
    bPaused = step.bPaused;
}

void StartRecording(HWND hwnd) {
    TRANSPORTSTEP step =
        TransportStep(TE_START, bRecord, bRecordStarted, 0, bPaused, bDataFileLoaded);
    RMODE_CALL RealModeRegs = {};
    LONG lCapacity;

    if (!step.bStartRecording) return;

    // Drawn outside the paint: the repaint after the stop removes it.
    HDC hdc = GetDC(hwnd);
    TextOut(hdc, static_cast<short>(static_cast<WORD>(xsize / 2 - 6 * xchar)),
            Proportion(ysize, 0.75), "Recording...", 12);
    ReleaseDC(hwnd, hdc);

    Speaker(RealModeRegs, 0);

    if (lSamplingRate > RECORD_RATE_MAX) lSamplingRate = RECORD_RATE_MAX;
    spDataBlockHeader->sr = TimeConstantFromRate(lSamplingRate);

    // The samples go from block offset 6 on; no further than the image.
    lCapacity = (static_cast<LONG>(spDataBlockHeader->HiBlkLength) << 16) +
                spDataBlockHeader->LoBlkLength - 2;
    if (lCapacity > RECORD_SAMPLES_MAX) lCapacity = RECORD_SAMPLES_MAX;
    if (lCapacity < 0) lCapacity = 0;
    RealModeRegs.eax = static_cast<DWORD>(lSamplingRate);
    RealModeRegs.edx = HIWORD(lCapacity);
    RealModeRegs.ecx = LOWORD(lCapacity);
    VoiceBlockAddress(RealModeRegs);
    RealModeRegs = CallDriver(RealModeRegs, ctvoice::kInputVoice);
    // The recording's time runs from here, whether or not the timer that
    // limits it can be had; a driver that could not be entered records
    // nothing.
    dwTime = GetCurrentTime();
    bRecordStarted = !DriverCallFailed(RealModeRegs);

    EnableWindow(hwndbutton[1], TRUE);
    EnableWindow(hwndbutton[4], FALSE);

    if (!SetTimer(hwnd, RECORD_TIMER_ID, RECORD_TIMER_MS, nullptr)) {
        MessageBox(hwnd, "Too many clocks or timers!", "Corvane Error", MB_OK | MB_ICONSTOP);
        return;
    }
}

void RecordTimer(HWND hwnd) {
    DWORD ulTemp = GetCurrentTime() - dwTime;
    if (RecordingTimeIsUp(ulTemp)) SendMessage(hwnd, WM_COMMAND, ID_STOP, 0);
}

void CloseVoice(HWND hwnd) {
    TRANSPORTSTEP step = TransportStep(TE_CLOSE, bRecord, bRecordStarted, DriverStatus(), bPaused,
                                       bDataFileLoaded);
    RMODE_CALL RealModeRegs = {};

    for (int i = 0; i < step.nCalls; i++)
        RealModeRegs = CallDriver(RealModeRegs, step.wFunction[i]);
    Speaker(RealModeRegs, 0);
}

void ResetTransportState() {
    dwTime = 0;
    bRecordStarted = 0;
}
