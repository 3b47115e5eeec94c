#include "view/rate_control.h"

#include "state/shared.h"
#include "voice/voice_image.h"

LRESULT ScrollRate(WPARAM wParam, LPARAM lParam) {
    char szbuffer[8];
    int iNew;

    // The bar can still show after its image was released, or over a first
    // block that holds no voice; neither may be written to.  The image a
    // recording is armed with is one: the data settings set its rate
    // through here, so that lSamplingRate is the rate its time constant
    // gives, the one the recording is made and played at.
    if (!(bDataFileLoaded || bRecord) || !spDataBlockHeader || spDataBlockHeader->BlkType != 1) return 0;

    BYTE n = spDataBlockHeader->sr;
    // Steps are taken on an int, so a page step cannot wrap round the byte;
    // only the clamped result goes back into n.
    switch (wParam) {
        case SB_LINEUP:
            iNew = n - 1;
            n = static_cast<BYTE>(iNew < 0 ? 0 : iNew);
            break;
        case SB_LINEDOWN:
            iNew = n + 1;
            n = static_cast<BYTE>(iNew > MAXTIMECONSTANT ? MAXTIMECONSTANT : iNew);
            break;
        case SB_PAGEUP:
            iNew = n - 16;
            n = static_cast<BYTE>(iNew < 0 ? 0 : iNew);
            break;
        case SB_PAGEDOWN:
            iNew = n + 16;
            n = static_cast<BYTE>(iNew > MAXTIMECONSTANT ? MAXTIMECONSTANT : iNew);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            n = LOBYTE(LOWORD(lParam));
            break;
        case SB_TOP:
            n = 0;
            break;
        case SB_BOTTOM:
            n = MAXTIMECONSTANT;
            break;
        default:  // SB_ENDSCROLL and any other code leave it
            break;
    }

    // Every message, SB_ENDSCROLL too, counts as a change of the image.
    lSamplingRate = RateFromTimeConstant(n);
    spDataBlockHeader->sr = n;
    SetScrollPos(hwndscroll, SB_CTL, n, TRUE);
    wsprintf(szbuffer, "%li", lSamplingRate);
    SetWindowText(hwndstatic, szbuffer);
    bDataSaved = 0;
    return 0;
}
