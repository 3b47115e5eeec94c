// GDI: device contexts, painting and text, as the program calls them.  A
// device context draws into its window's client area, in pixels from the
// top-left corner; the default font, black text and pen, and an opaque
// white text background, as Windows starts every context.
#pragma once

#include "win16/types.h"
#include "win16/user.h"

using COLORREF = DWORD;
using HGDIOBJ = WORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

struct PAINTSTRUCT {
    HDC hdc = 0;
    BOOL fErase = FALSE;  // the background still needs erasing
    RECT rcPaint;         // the part of the client area to paint
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[16] = {};
};

struct TEXTMETRIC {
    int tmHeight = 0;  // ascent + descent; external leading not included
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
    int tmOverhang = 0;
    int tmDigitizedAspectX = 0;
    int tmDigitizedAspectY = 0;
};

// Begins a paint: erases the background when that is due (WM_ERASEBKGND),
// validates the window and returns a context clipped to the part to paint.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
void EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// A context for the whole client area outside a paint.  What it draws
// stays until the next repaint that erases.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);

BOOL GetTextMetrics(HDC hDC, TEXTMETRIC* lpMetrics);
// The size of nCount characters in the context's font: the width in the
// low word, the height in the high word; 0 for no context.
DWORD GetTextExtent(HDC hDC, LPCSTR lpString, int nCount);
// Draws nCount characters with the top-left of the first character cell at
// (x, y), on the context's background colour.
BOOL TextOut(HDC hDC, int x, int y, LPCSTR lpString, int nCount);
// Moves the current position; returns the old one (x low word, y high word).
DWORD MoveTo(HDC hDC, int x, int y);
// Draws from the current position up to, not including, (x, y), which
// becomes the current position.
BOOL LineTo(HDC hDC, int x, int y);
int FillRect(HDC hDC, const RECT* lpRect, HBRUSH hBrush);
COLORREF SetTextColor(HDC hDC, COLORREF color);
COLORREF SetBkColor(HDC hDC, COLORREF color);
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC hDC, int mode);

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
HGDIOBJ GetStockObject(int nIndex);
