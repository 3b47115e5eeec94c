// The DPMI host's "call real-mode procedure with far return frame"
// (function 0301h), as the program calls it.
#pragma once

#include "win16/types.h"

// Loads the real-mode registers from the 50-byte register block, far-calls
// its cs:ip and stores the registers back into the block when the procedure
// returns.  Returns the host's carry flag: 0 when the procedure ran, 1 when
// it could not be called (the block is then unchanged).
WORD DPMI_CallRealModeProcedure(void* lpRegisterBlock);
