// KERNEL: DOS memory, files and mode flags, as the program calls them.
#pragma once

#include "win16/farptr.h"
#include "win16/types.h"

// DOS memory.  GlobalDosAlloc returns the real-mode paragraph segment in the
// high word and a protected-mode selector in the low word, 0 when the
// conventional-memory arena cannot hold the block.
DWORD GlobalDosAlloc(DWORD bytes);
// Returns 0 on success and the selector when it names no block.
UINT GlobalDosFree(UINT selector);
// Locks the block in place; returns a handle for UnlockSegment, 0 on failure.
HGLOBAL LockSegment(UINT selector);
void UnlockSegment(UINT handle);
// The bytes of the block a selector (or LockSegment's handle) names, as it
// was asked for; 0 when it names no block.
DWORD GlobalSize(UINT selector);

// Files.
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_CANCEL = 0x0800;
constexpr UINT OF_CREATE = 0x1000;
constexpr UINT OF_PROMPT = 0x2000;
constexpr UINT OF_EXIST = 0x4000;

struct OFSTRUCT {
    BYTE cBytes = 0;
    BYTE fFixedDisk = 0;
    UINT nErrCode = 0;
    BYTE reserved[4] = {};
    // The full path of the file opened, from the root; sized for the
    // host's paths.
    char szPathName[4096] = {};
};

// Opens a file.  A bare name (no directory) is searched for in the current
// directory, the program's data directories, the program's own directory
// and PATH.  OF_PROMPT asks to retry when the file is missing; with
// OF_CANCEL the question can be cancelled.  Returns HFILE_ERROR on failure.
// Only an ordinary file (or a symbolic link to one) is a file: a directory,
// FIFO or device of the name counts as missing, and the search goes on.
// OF_CREATE writes to a new file that replaces the named one only when it
// is closed after every write went through, so a failed save loses nothing;
// it refuses a directory or FIFO, and a symbolic link that leads nowhere.
HFILE OpenFile(LPCSTR lpFileName, OFSTRUCT* lpReOpenBuff, UINT wStyle);
// The user's own data directory for the program, where the user's files go
// when the program's installed ones cannot be written: the first place
// after the current directory that OpenFile looks for a bare name.  Made
// when missing.  Copies it, without a separator at its end, into the
// buffer and returns its length; 0 when there is none, it cannot be made,
// or it does not fit.
UINT GetUserDataDirectory(LPSTR lpBuffer, UINT cbBuffer);
// Transfers at most `count` bytes; returns the count moved, or 0xFFFF on error.
UINT _lread(HFILE hFile, FarPtr<void> buffer, UINT count);
UINT _lread(HFILE hFile, void* buffer, UINT count);
UINT _lwrite(HFILE hFile, FarPtr<const void> buffer, UINT count);
UINT _lwrite(HFILE hFile, const void* buffer, UINT count);
// Returns 0, or HFILE_ERROR when the file could not be completed.
HFILE _lclose(HFILE hFile);

// Mode flags.
constexpr DWORD WF_PMODE = 0x0001;
constexpr DWORD WF_CPU286 = 0x0002;
constexpr DWORD WF_CPU386 = 0x0004;
constexpr DWORD WF_STANDARD = 0x0010;
constexpr DWORD WF_ENHANCED = 0x0020;
DWORD GetWinFlags();
