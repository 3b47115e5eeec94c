#include "voice/voice_image.h"

#include "state/shared.h"

DWORD dwDosMemoryData;
WORD wDataSelector;
WORD hDosMemoryData;
FarPtr<char> lpVoiceData;
FarPtr<VFHEADER> spVoiceFileHeader;
FarPtr<DATAHEADER> spDataBlockHeader;
FarPtr<BYTE> bpDataBytes;

BYTE TimeConstantFromRate(LONG rate) { return static_cast<BYTE>(256 - 1000000L / rate); }

// The header the program writes for an image it builds itself.  The
// description goes in as a string; HeaderLength then covers its zero.
static void WriteFileHeader() {
    _fstrcpy(lpVoiceData, "Creative Voice File");
    spVoiceFileHeader->HeaderLength = 0x1A;
    spVoiceFileHeader->DataOffset = VOC_HEADER_BYTES;
    spVoiceFileHeader->FileVersion = VOC_VERSION;
    spVoiceFileHeader->FileID = VOC_FILE_ID;
}

// A ".VOC" image is usable when it holds its whole header, passes the check
// word, and holds the first block's header inside the bytes read: the type
// byte, and for any block but the terminator its length (and for a voice
// block its time constant and packing byte too).
static int VocHeaderIsGood() {
    LONG lBytesRead = lFileLength < 0x10000 ? lFileLength : 0x10000;
    if (lBytesRead < VOC_HEADER_BYTES) return 0;
    WORD wVersion = spVoiceFileHeader->FileVersion;
    WORD wFileID = spVoiceFileHeader->FileID;
    if (static_cast<WORD>(0xFFFF - wVersion + 0x1234) != wFileID) return 0;
    LONG lOffset = spVoiceFileHeader->DataOffset;
    if (lOffset + 1 > lBytesRead) return 0;
    BYTE bType = MAKELP<BYTE>(wDataSelector, static_cast<WORD>(lOffset))[0];
    LONG lHeaderBytes = bType == 0 ? 1 : bType == 1 ? VOICE_BLOCK_HEADER_BYTES : 4;
    return lOffset + lHeaderBytes <= lBytesRead;
}

int SetPointers() {
    spVoiceFileHeader = lpVoiceData.as<VFHEADER>();
    if (bVocFile) {
        if (!VocHeaderIsGood()) {
            MessageBox(hWnd, "Bad file header block!", "Corvane Error", MB_OK | MB_ICONEXCLAMATION);
            UnlockSegment(hDosMemoryData);
            GlobalDosFree(wDataSelector);
            bDataFileLoaded = 0;
            return 0;
        }
        spDataBlockHeader = MAKELP<DATAHEADER>(wDataSelector, spVoiceFileHeader->DataOffset);
    } else {
        LONG lSamples = lFileLength;
        WriteFileHeader();
        spDataBlockHeader = MAKELP<DATAHEADER>(wDataSelector, spVoiceFileHeader->DataOffset);
        spDataBlockHeader->BlkType = 1;
        spDataBlockHeader->LoBlkLength = static_cast<WORD>((lSamples + 2) % 65536);
        spDataBlockHeader->HiBlkLength = static_cast<BYTE>((lSamples + 2) / 65536);
        spDataBlockHeader->sr = 131;
        spDataBlockHeader->DataAttr1 = 0;
        lFileLength = lSamples + spVoiceFileHeader->DataOffset + 7;
    }
    if (spDataBlockHeader->BlkType == 1) {
        bpDataBytes = spDataBlockHeader.as<BYTE>() + VOICE_BLOCK_HEADER_BYTES;
        lSamplingRate = RateFromTimeConstant(spDataBlockHeader->sr);
        bPackingFormat = spDataBlockHeader->DataAttr1;
    }
    if (!bVocFile) bpDataBytes[static_cast<WORD>(spDataBlockHeader->LoBlkLength - 2)] = 0;
    return 1;
}

int RecordData() {
    // The bytes from the data block header to the end of the block.
    lFileLength = RECORD_IMAGE_BYTES - VOC_HEADER_BYTES;
    dwDosMemoryData = GlobalDosAlloc(RECORD_IMAGE_BYTES);
    if (dwDosMemoryData == 0) {
        MessageBox(hWnd, "No DOS memory available!", "Corvane Error", MB_OK | MB_ICONSTOP);
        return 0;
    }
    wDataSelector = LOWORD(dwDosMemoryData);
    hDosMemoryData = LockSegment(wDataSelector);
    lpVoiceData = MAKELP<char>(wDataSelector, 0);
    spVoiceFileHeader = lpVoiceData.as<VFHEADER>();
    WriteFileHeader();
    spDataBlockHeader = MAKELP<DATAHEADER>(wDataSelector, spVoiceFileHeader->DataOffset);
    spDataBlockHeader->BlkType = 1;
    spDataBlockHeader->LoBlkLength = static_cast<WORD>((lFileLength + 2) % 65536);
    spDataBlockHeader->HiBlkLength = static_cast<BYTE>((lFileLength + 2) / 65536);
    spDataBlockHeader->sr = TimeConstantFromRate(lSamplingRate);
    spDataBlockHeader->DataAttr1 = bPackingFormat;
    bpDataBytes = spDataBlockHeader.as<BYTE>() + VOICE_BLOCK_HEADER_BYTES;
    return 1;
}

// The image's bytes that its selector reaches.
static LONG ImageBytes() {
    LONG lBytes = static_cast<LONG>(GlobalSize(spDataBlockHeader.selector()));
    return lBytes > 65536L ? 65536L : lBytes;
}

// A block's samples from lOffset on, lLength of them by its header, as far
// as the image holds them.
static void TakeRun(SAMPLERUN* pRun, LONG lOffset, LONG lLength) {
    LONG lHeld = ImageBytes() - lOffset;
    pRun->lOffset = lOffset;
    pRun->lCount = lLength < 0 ? 0 : lLength;
    pRun->lNext = lOffset + lLength;
    if (lHeld < 0) lHeld = 0;
    if (pRun->lCount > lHeld) {
        // Cut off by the image's end: nothing follows.
        pRun->lCount = lHeld;
        pRun->lNext = ImageBytes();
    }
}

int FirstSampleRun(SAMPLERUN* pRun) {
    if (spDataBlockHeader->BlkType != 1) return 0;
    LONG lLength = MAKELONG(spDataBlockHeader->LoBlkLength, spDataBlockHeader->HiBlkLength);
    LONG lBlock = spDataBlockHeader.offset();
    // The samples follow the time constant and packing bytes, which the
    // length counts.
    TakeRun(pRun, lBlock + VOICE_BLOCK_HEADER_BYTES, lLength - 2);
    return 1;
}

int NextSampleRun(SAMPLERUN* pRun) {
    LONG lBlock = pRun->lNext;
    // A continuation's header is its type and its 24-bit length.
    if (lBlock + 4 > ImageBytes()) return 0;
    FarPtr<BYTE> pbHeader = MAKELP<BYTE>(spDataBlockHeader.selector(), static_cast<WORD>(lBlock));
    if (pbHeader[0] != 2) return 0;
    LONG lLength = pbHeader[1] | static_cast<LONG>(pbHeader[2]) << 8 | static_cast<LONG>(pbHeader[3]) << 16;
    TakeRun(pRun, lBlock + 4, lLength);
    return 1;
}

LONG VoiceSampleCount() {
    SAMPLERUN run;
    LONG lSamples = 0;

    for (int bMore = FirstSampleRun(&run); bMore; bMore = NextSampleRun(&run)) lSamples += run.lCount;
    return lSamples;
}

void StartSamples(SAMPLEREADER* pReader) {
    pReader->bMore = FirstSampleRun(&pReader->run);
    pReader->lRead = 0;
}

WORD ReadSamples(SAMPLEREADER* pReader, BYTE* pbOut, WORD wCount) {
    WORD wDone = 0;

    while (wDone < wCount && pReader->bMore) {
        LONG lLeft = pReader->run.lCount - pReader->lRead;
        if (lLeft <= 0) {
            pReader->bMore = NextSampleRun(&pReader->run);
            pReader->lRead = 0;
            continue;
        }
        WORD wTake = lLeft < wCount - wDone ? static_cast<WORD>(lLeft) : static_cast<WORD>(wCount - wDone);
        _fmemcpy(pbOut + wDone,
                 MAKELP<char>(spDataBlockHeader.selector(),
                              static_cast<WORD>(pReader->run.lOffset + pReader->lRead)),
                 wTake);
        pReader->lRead += wTake;
        wDone = static_cast<WORD>(wDone + wTake);
    }
    return wDone;
}

void ResetVoiceImageState() {
    dwDosMemoryData = 0;
    wDataSelector = hDosMemoryData = 0;
    lpVoiceData = {};
    spVoiceFileHeader = {};
    spDataBlockHeader = {};
    bpDataBytes = {};
}
