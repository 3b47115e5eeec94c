// The system's sound through SDL2 audio (PipeWire, PulseAudio or ALSA,
// whatever SDL finds).  The only part of the card that sees SDL.
#pragma once

#include <memory>

#include "card/audio_device.h"

namespace card {

// Float stereo output at the device's own rate (48 kHz asked for), 2048
// frames a period.  Its stream at the sound server lives only while the
// card plays: once nothing plays (Stop, Pause, a voice's end) it is closed
// on the card's device thread, so an idle program takes no CPU and the
// server may suspend the sink; the next Play opens a fresh one.
std::unique_ptr<AudioOutput> make_sdl_output();
// Unsigned 8-bit mono capture at the rate asked for; SDL converts.  Closing
// pauses the device and leaves the closing to the device thread.
std::unique_ptr<AudioInput> make_sdl_input();
// Starts SDL's audio on a thread of its own, so that the first open waits
// only for what is not done yet.  Main thread, after the devices are made
// (they keep SDL's audio alive).
void start_sdl_audio_early();

}  // namespace card
