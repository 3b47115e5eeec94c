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

void ResetVoiceImageState() {
    dwDosMemoryData = 0;
    wDataSelector = hDosMemoryData = 0;
    lpVoiceData = {};
    spVoiceFileHeader = {};
    spDataBlockHeader = {};
    bpDataBytes = {};
}
