// The card's devices on the sound server, through libpulse
// (pulse_server.h holds the connection they share).
#pragma once

#include <memory>

#include "card/audio_device.h"

namespace card {

// Float output at the default sink's rate and channels (at most two),
// found once at open.  Each run is a stream of its own with a 2 s buffer,
// made at Play, whose first write is the voice; Stop flushes and drops
// it, Pause corks it, and the voice's end drains it: played_out comes when
// the last frame has been played at the sink, and the stream goes.
std::unique_ptr<AudioOutput> make_pulse_output();
// Unsigned 8-bit mono capture at the rate asked for (the server
// converts), in 10 ms fragments; its stream exists only while it is open.
std::unique_ptr<AudioInput> make_pulse_input();
// Loads libpulse, connects and finds the output's format on a thread of
// its own while the program starts.  Main thread, after the devices are
// made (they keep the connection).
void start_pulse_early();

}  // namespace card
