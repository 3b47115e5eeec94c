// The one block walker (voice_chain.h lists its rules), taken a step at a
// time: each step reads one block's header and fields, or the next stretch
// of a sound block's data, so a voice of any length is walked in a few
// kilobytes.  It can be copied where it stands, to look ahead and come
// back (render_voice does, for the frames that play before a loop's body).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "adpcm.h"
#include "card/voice_stream.h"

namespace card {

class VoiceWalker {
  public:
    // decode: the sound blocks' samples are made (decoded()); otherwise
    // only counted, and their data is never read.
    VoiceWalker(const ByteSource& source, std::size_t offset, const WalkLimits& limits,
                const BlockObserver* observer, bool decode);

    // Walks on: true when it did something (the step that ends the walk
    // too; ended() says so), false once there is nothing left to do.
    bool step();
    bool ended() const { return ended_; }
    // The samples the last step made, interleaved by their piece's
    // channels, in walk order: piece after piece, as first_sample counts.
    std::span<const std::int16_t> decoded() const { return decoded_; }
    // Hands them over without a copy: `into` takes them, and the walker
    // takes `into`'s storage for its next step.
    void swap_decoded(std::vector<std::int16_t>& into) { decoded_.swap(into); }
    // The chain so far; finished (loops paired, silence counted at the
    // sound's rate) once the walk has ended.
    const VoiceChain& chain() const { return chain_; }
    VoiceChain take_chain() { return std::move(chain_); }
    // No more reports from here on (a copy that looks ahead).
    void silence_observer() { observer_ = nullptr; }

  private:
    enum class Coding : std::uint8_t { kUnsigned8, kSigned16, kALaw, kMuLaw, kAdpcm, kCtAdpcm };
    // The voice that a continuation block carries on.
    struct Voice {
        Coding coding = Coding::kUnsigned8;
        AdpcmBits adpcm = AdpcmBits::k4;
        AdpcmState adpcm_state;
        std::array<CtAdpcmState, 2> ct_adpcm_state;  // one a channel
        double rate_hz = 0;
        std::uint8_t channels = 1;
    };
    // What a type 8 block announces for the next voice block.
    struct Extended {
        double rate_hz = 0;
        std::uint8_t packing = 0;
        std::uint8_t channels = 1;
    };
    // The sound block whose data is being decoded.
    struct Sound {
        std::uint64_t at = 0;     // the next byte of its data
        std::uint64_t left = 0;   // bytes of its data still to decode, inside the source
        std::uint64_t frames_left = 0;
        bool starts_block = true;  // its first stretch (ADPCM's reference byte)
        bool fits = true;          // all of its frames fit the chain's room
    };

    static Voice voice_block_format(double rate_hz, std::uint8_t packing, std::uint8_t channels);
    static const char* coding_name(const Voice& voice);

    bool block();
    bool decode_stretch();
    // The sound block is done: told, and the walk goes on past it (or not).
    bool end_block();
    bool fail(std::size_t pos, VoiceChain::End end, std::string reason = {});
    // The frames the block's data gives, whole frames only; the room left
    // in the chain caps them (fits_ says whether it did not).
    std::uint64_t count_frames(std::uint64_t data_bytes, bool starts_block) const;
    bool begin_sound(std::uint64_t data_at, std::uint64_t data_bytes, bool starts_block);
    void add_frames(std::uint64_t frames);
    bool new_rate_allowed(double rate_hz);
    void silence(std::uint64_t frames, double rate_hz);
    const char* repeat_start(std::uint16_t count);
    const char* repeat_end();
    void finish();
    // Reads `n` bytes at `at` (fewer at the source's end).
    std::span<const std::uint8_t> bytes_at(std::uint64_t at, std::size_t n);

    const ByteSource* source_;
    std::uint64_t size_;
    WalkLimits limits_;
    const BlockObserver* observer_;
    bool decode_;
    bool ended_ = false;
    std::size_t pos_;
    std::size_t next_ = 0;  // the block after the one being decoded
    VoiceChain chain_;
    std::optional<Voice> voice_;
    std::optional<Extended> extended_;
    std::optional<std::size_t> open_repeat_;
    std::vector<double> sound_rates_;
    double sound_seconds_ = 0;
    std::size_t samples_ = 0;  // made so far, decoded or counted
    std::optional<Sound> sound_;
    BlockReport report_;  // of the sound block being decoded
    std::vector<std::uint8_t> report_bytes_;
    std::vector<std::uint8_t> read_;  // the source from window_at_ on
    std::uint64_t window_at_ = 0;
    std::vector<std::int16_t> decoded_;
    std::vector<std::uint8_t> adpcm_out_;
    std::vector<std::int16_t> carry_;  // samples of a frame begun in the last stretch
};

}  // namespace card
