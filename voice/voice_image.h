// The voice image: one locked block of DOS memory holding the image of a
// Creative Voice File (header, data blocks, terminator), and the two
// operations that make an image usable.
#pragma once

#include <bit>

#include <win16.h>

static_assert(std::endian::native == std::endian::little, "the file records are little-endian");

#pragma pack(push, 1)
// The Creative Voice File header, 26 bytes at file offset 0.
struct VFHEADER {
    char FileDescr[19];  // "Creative Voice File", no terminating zero inside
    BYTE HeaderLength;   // 0x1A
    WORD DataOffset;     // file offset of the first data block
    WORD FileVersion;    // 0x010A
    WORD FileID;         // ~FileVersion + 0x1234
};
// A data block header.  In the file a voice block's header is 6 bytes: the
// seventh member lies on the first sample.
struct DATAHEADER {
    BYTE BlkType;      // 1 voice data, 0 terminator
    WORD LoBlkLength;  // low 16 bits of the length after these four bytes
    BYTE HiBlkLength;  // high 8 bits of it
    BYTE sr;           // time constant
    BYTE DataAttr1;    // packing format index
    BYTE DataAttr2;    // the first sample of a voice block
};
#pragma pack(pop)
static_assert(sizeof(VFHEADER) == 26);
static_assert(sizeof(DATAHEADER) == 7);
// The records' fields through far pointers: spVoiceFileHeader->DataOffset.
FAR_RECORD_FIELDS(VFHEADER, FileDescr, HeaderLength, DataOffset, FileVersion, FileID);
FAR_RECORD_FIELDS(DATAHEADER, BlkType, LoBlkLength, HiBlkLength, sr, DataAttr1, DataAttr2);

constexpr WORD VOC_VERSION = 0x010A;
constexpr WORD VOC_FILE_ID = 0x1129;
constexpr WORD VOC_HEADER_BYTES = 26;
constexpr WORD VOICE_BLOCK_HEADER_BYTES = 6;
// The recording image: one block of 65,535 bytes.  Its header, the voice
// block's header and the terminator leave RECORD_SAMPLES_MAX bytes for
// samples, so the cap, the capacity the driver gets, the terminator and
// lFileLength all stay inside the block.
constexpr LONG RECORD_IMAGE_BYTES = 65535;
constexpr LONG RECORD_SAMPLES_MAX = RECORD_IMAGE_BYTES - VOC_HEADER_BYTES - VOICE_BLOCK_HEADER_BYTES - 1;
static_assert(RECORD_SAMPLES_MAX == 65502);

// An image fits one 64 KB segment and a file moves in one 16-bit transfer:
// a ".VOC" file of at most 65,535 bytes, a ".SND" file of at most 65,503
// samples, whose image (header, block header, samples, terminator) ends
// with the terminator at offset 65,535.
constexpr LONG VOC_MAX_FILE_BYTES = 65535;
constexpr LONG SND_MAX_SAMPLES = 65503;
// The room an image of ".SND" samples keeps around them: the file header
// and the voice block header ahead, the terminator behind.
constexpr WORD SND_ROOM_AHEAD = VOC_HEADER_BYTES + VOICE_BLOCK_HEADER_BYTES;
constexpr WORD SND_ROOM_BEHIND = 1;

extern DWORD dwDosMemoryData;  // segment high, selector low; 0 when the allocation failed
extern WORD wDataSelector;     // the selector, to lock and free the block
extern WORD hDosMemoryData;    // the lock's handle, to unlock the block
extern FarPtr<char> lpVoiceData;             // selector:0, the start of the image
extern FarPtr<VFHEADER> spVoiceFileHeader;   // the same address
extern FarPtr<DATAHEADER> spDataBlockHeader; // selector:DataOffset, the first data block
extern FarPtr<BYTE> bpDataBytes;             // the first sample of a voice block

// 1000000 / (256 - tc): the rate in Hz a time constant gives.
constexpr LONG RateFromTimeConstant(BYTE timeConstant) { return 1000000L / (256 - timeConstant); }
// The low 8 bits of 256 - 1000000 / rate; rate must be positive.
BYTE TimeConstantFromRate(LONG rate);

// The time constants the rate control offers, 0 to MAXTIMECONSTANT, and
// the rates they give, which the data settings keep a typed rate within.
constexpr BYTE MAXTIMECONSTANT = 211;
constexpr LONG MINSAMPLINGRATE = RateFromTimeConstant(0);
constexpr LONG MAXSAMPLINGRATE = RateFromTimeConstant(MAXTIMECONSTANT);
static_assert(MINSAMPLINGRATE == 3906 && MAXSAMPLINGRATE == 22222);

// The voice's samples, as the graph draws them and a ".SND" save writes
// them: those of the first block, a voice block, and then those of each
// continuation block (type 2) that follows it, one right after another, as
// a voice that goes on in them (every ".VOC" writer that cuts its samples
// into blocks does so).  Any other block ends the voice.  Every block is
// taken only as far as the image, and the 64 KB its selector reaches,
// holds it; a block cut off there is the voice's last.
struct SAMPLERUN {
    LONG lOffset;  // image offset of the run's first sample
    LONG lCount;   // the run's samples
    LONG lNext;    // image offset of the block after it
};
// The first block's samples; 0 when the first block is no voice block.
int FirstSampleRun(SAMPLERUN* pRun);
// The samples of the continuation block after pRun's; 0 when the voice ends.
int NextSampleRun(SAMPLERUN* pRun);
// All of the voice's samples, over its runs.
LONG VoiceSampleCount();

// Reads the voice's samples in order, a piece at a time.
struct SAMPLEREADER {
    SAMPLERUN run;
    LONG lRead;  // of the current run
    int bMore;   // the run is one of the voice's
};
void StartSamples(SAMPLEREADER* pReader);
// Copies up to wCount of the next samples to pbOut; returns how many came,
// fewer only at the voice's end.
WORD ReadSamples(SAMPLEREADER* pReader, BYTE* pbOut, WORD wCount);

// Checks a freshly read ".VOC" image, or wraps ".SND" samples read to image
// offset 32 in a header of its own.  Returns 1 when the image is usable; 0
// when it was rejected, reported and released.
int SetPointers();
// Allocates and prepares a 65,535-byte image for a recording.  Returns 1
// when it is ready, 0 (reported) when no DOS memory is left.
int RecordData();

void ResetVoiceImageState();
