#include "view/waveform.h"

#include <cstring>
#include <limits>

#include "state/shared.h"
#include "voice/voice_image.h"

// Coordinates from proportions are formed with a 64-bit significand, as
// the x87 did, and truncated toward zero: with the double nearest 2/3 a
// height of 300 gives the graph's top at 199, not 200.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the view's coordinates need a 64-bit significand");

// Pixel coordinates are 16-bit signed, as GDI's were.
static int Pixel(long double value) { return static_cast<short>(static_cast<LONG>(value)); }

// Samples are copied out of the image a piece at a time: one checked far
// access per piece instead of one per sample.
constexpr WORD SAMPLECHUNK = 1024;

int DrawGraph(HDC hdc) {
    BYTE abChunk[SAMPLECHUNK];
    LONG lChunkStart = 0, lChunkBytes = 0;
    SAMPLEREADER reader;

    WORD xoffset = static_cast<WORD>(static_cast<long double>(xsize) * static_cast<long double>(0.0625));
    WORD yoffset = static_cast<WORD>(static_cast<long double>(ysize) *
                                     static_cast<long double>(0.6666666666666666));
    WORD width = static_cast<WORD>(xsize - xoffset);

    TextOut(hdc, xoffset - 4 * xchar, Pixel(yoffset - 0.5L * ychar - 1), "255-", 4);
    TextOut(hdc, xoffset - 4 * xchar,
            Pixel(yoffset + 0.5L * (ysize - yoffset) - 0.5L * ychar - 1), "128-", 4);
    TextOut(hdc, xoffset - 2 * xchar, static_cast<short>(ysize - ychar), "0_", 2);
    MoveTo(hdc, xoffset - 1, yoffset - 1);
    LineTo(hdc, xoffset - 1, static_cast<short>(ysize - 1));
    MoveTo(hdc, xoffset, static_cast<short>(yoffset + (ysize - yoffset) / 2 - 1));

    // The first block's samples and its continuations', as far as the
    // image holds them: the lengths are the file's word.
    LONG lSamples = VoiceSampleCount();
    float range = static_cast<float>(lSamples);
    if (range <= 0) return 0;
    // A client area without width has no columns to divide among.
    if (width == 0) return 0;

    StartSamples(&reader);
    WORD a = static_cast<WORD>(static_cast<long double>(range) / width);
    if (a == 0) a = 1;
    LONG lHeight = ysize - yoffset;
    // A sample's row, for each of the 256 values: a column's two rows are
    // looked up instead of worked out in long double.
    int aRow[256];
    for (int v = 0; v < 256; v++)
        aRow[v] = Pixel((ysize - 1) - static_cast<long double>(lHeight * v) / 255.0L);
    for (WORD i = 0; i < width && i < range; i++) {
        BYTE min = 255, max = 0;
        for (WORD j = 0; j < a; j++) {
            LONG lSample = static_cast<LONG>(i) * a + j;
            // The samples are read in order, each once.
            if (lSample >= lChunkStart + lChunkBytes) {
                lChunkStart = lSample;
                lChunkBytes = ReadSamples(&reader, abChunk, SAMPLECHUNK);
                if (lChunkBytes == 0) return 0;
            }
            BYTE data = abChunk[lSample - lChunkStart];
            if (data > max) max = data;
            if (data < min) min = data;
        }
        LineTo(hdc, xoffset + i, aRow[min]);
        LineTo(hdc, xoffset + i, aRow[max]);
    }
    return 0;
}

// Where a label starts: at the layout's place, xlaid, or further left
// where this font draws it too wide for that place, so that one average
// width stays between the label and what it names, at xfield.  The layout
// counts average widths, which a proportional font's capitals and digits
// outgrow ("Sampling Rate:" ran into a seven-digit rate).
static int LabelLeft(HDC hdc, int xlaid, int xfield, LPCSTR lpszLabel, int nCount) {
    int xfit = xfield - xchar - LOWORD(GetTextExtent(hdc, lpszLabel, nCount));
    return xfit < xlaid ? xfit : xlaid;
}

void PaintWaveform(HDC hdc) {
    char szbuffer[8];

    if (!bDataFileLoaded) return;
    int half = xsize / 2;
    if (spDataBlockHeader->BlkType != 1) {
        // No graph, file or rate for a block the view cannot show; the bar
        // and the rate text stay as they are.
        TextOut(hdc, half - 17 * xchar, Pixel(ysize * 5.0L / 6.0L - ychar),
                "This file contains data other than", 34);
        TextOut(hdc, half - 19 * xchar, Pixel(ysize * 5.0L / 6.0L + ychar),
                "simple voice data and cannot be edited.", 39);
        return;
    }

    DrawGraph(hdc);
    int S = static_cast<short>(GetSystemMetrics(SM_CYHSCROLL));
    SetScrollRange(hwndscroll, SB_CTL, 0, MAXTIMECONSTANT, FALSE);
    BYTE n = spDataBlockHeader->sr;
    SetScrollPos(hwndscroll, SB_CTL, n, FALSE);
    long double twothirds = ysize * 2.0L / 3.0L;
    MoveWindow(hwndscroll, 0, Pixel(twothirds - 2 * S), xsize, S, TRUE);
    // The text shows the rate the time constant gives; lSamplingRate is the
    // scroll handler's to set.
    wsprintf(szbuffer, "%li", RateFromTimeConstant(n));
    SetWindowText(hwndstatic, szbuffer);
    int yrate = Pixel(twothirds - 3.5L * S);
    // Eight average widths hold seven digits only where digits are no wider
    // than the average: the box is widened to the widest rate,
    // 1000000 Hz (time constant 255), where this font's digits are wider.
    int wrate = 8 * xchar;
    int wwidest = LOWORD(GetTextExtent(hdc, "1000000", 7));
    if (wwidest > wrate) wrate = wwidest;
    MoveWindow(hwndstatic, half, yrate, wrate, ychar + 2, TRUE);
    TextOut(hdc, LabelLeft(hdc, half - 15 * xchar, half, "Sampling Rate:", 14), yrate, "Sampling Rate:", 14);
    int yfile = Pixel(twothirds - 5 * S);
    TextOut(hdc, LabelLeft(hdc, half - 10 * xchar, half - 4 * xchar, "FILE:", 5), yfile, "FILE:", 5);
    TextOut(hdc, half - 4 * xchar, yfile, szFileName, static_cast<int>(strlen(szFileName)));
}
