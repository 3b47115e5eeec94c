// The whole program back to its start, so each test starts as the program
// does.
#pragma once

// Puts every room's variables back to their start values: the shared ones,
// the voice image's, the driver's and the transport's.  Here at the top, as
// it is the one place that reaches every room.
void ResetSharedState();
