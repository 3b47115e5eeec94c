// The card's voice driver: what runs behind the driver file's real-mode
// entry.  One call per DPMI real-mode call, on the main thread: the
// function number in BX, its arguments in the other registers, the result
// in AX.  Settings come from the loaded driver image (the code segment of
// the call): the I/O address at 48, the IRQ at 50, the version word; the
// status word at 182 is kept there.
//
//   0  AX = the image's version word
//   3  initialise: AX = 2 when the image's I/O address is not the card's,
//      3 when its IRQ is not, 1 when no output device opens, 0 when the
//      card is ready (its output device open, no stream yet, speaker on);
//      DX names the window told (ctvoice::kCardFailsMessage, posted from
//      the audio thread) when a voice or recording later cannot go on
//   4  speaker: AX = 0 off, otherwise on
//   6  play the voice chain at ES:DI
//   7  record AX Hz (3906 to 12,000; EAX is read whole) into the block at
//      ES:DI, DX:CX bytes from block offset 6 on
//   8  stop playing or recording
//   9  terminate: stop, close the devices; 3 may follow
//  10  pause, 11 continue
// Other numbers leave the registers as they were.  Until 3 has succeeded,
// 4 to 11 do nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "card/install.h"
#include "platform/realmode.h"
#include "prepared_voice.h"
#include "recorder.h"
#include "voice_player.h"

namespace card {

constexpr std::uint32_t kMinRecordRateHz = 3906;
constexpr std::uint32_t kMaxRecordRateHz = 12000;

class VoiceDriver {
  public:
    VoiceDriver(std::unique_ptr<AudioOutput> output, std::unique_ptr<AudioInput> input,
                Jumpers jumpers);
    ~VoiceDriver();
    VoiceDriver(const VoiceDriver&) = delete;
    VoiceDriver& operator=(const VoiceDriver&) = delete;

    void call(platform::RealModeRegisters& regs);

  private:
    // `image` is the calling driver's image (null for none: initialising
    // then fails; playing and recording need one).
    void initialise(platform::RealModeRegisters& regs, std::byte* image);
    void output_voice(const platform::RealModeRegisters& regs, std::byte* image);
    void input_voice(const platform::RealModeRegisters& regs, std::byte* image);
    void stop_all();
    std::uint16_t next_token();
    // Any thread: tells the window that function 3 named.
    void tell_failure();

    Jumpers jumpers_;
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<AudioInput> input_;
    VoicePlayer player_;
    Recorder recorder_;
    bool initialised_ = false;
    std::uint16_t last_token_ = 0;
    std::atomic<std::uint16_t> failure_window_{0};
    // The last voice prepared, and what it was prepared from: a Play of the
    // same sound at the same format takes it as it is (preparing a long
    // voice takes milliseconds, on the way to the speaker).
    VoiceChain last_chain_;
    OutputFormat last_format_;
    std::shared_ptr<const PreparedVoice> last_prepared_;
};

}  // namespace card
