// The system's sound through SDL2 audio (PipeWire, PulseAudio or ALSA,
// whatever SDL finds).  The only part of the card that sees SDL.
#pragma once

#include <memory>

#include "card/audio_device.h"

namespace card {

// Float stereo output at the device's own rate (48 kHz asked for), about
// 11 ms a period.
std::unique_ptr<AudioOutput> make_sdl_output();
// Unsigned 8-bit mono capture at the rate asked for; SDL converts.
std::unique_ptr<AudioInput> make_sdl_input();

}  // namespace card
