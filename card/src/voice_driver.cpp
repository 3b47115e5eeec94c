#include "voice_driver.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <span>

#include "card/driver_file.h"
#include "platform/device_messages.h"
#include "platform/dos.h"
#include "prepared_voice.h"
#include "voice_chain.h"

namespace card {
namespace {

namespace layout = driver_file;

// The driver image a call came from: its code segment.  Null when the
// segment cannot hold the fixed fields (the very end of DOS memory).
std::byte* driver_image(std::uint16_t cs) {
    std::span<std::byte> image = dos::real_mode_segment(cs);
    return image.size() >= layout::kFileBytes ? image.data() : nullptr;
}

std::uint16_t read_word(const std::byte* image, std::size_t offset) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(image[offset]) |
                                      std::to_integer<unsigned>(image[offset + 1]) << 8);
}

std::uint16_t* status_word(std::byte* image) {
    // Segments start on 16-byte paragraphs and the word's offset is even,
    // so the word is aligned for atomic access.
    return reinterpret_cast<std::uint16_t*>(image + ctvoice::kStatusWordOffset);
}

// What a voice at es:offset may be read from: its segment, up to the end
// of the DOS block that holds it.  A block length that runs past the
// voice's memory then plays only what lies inside, never the bytes of
// whatever follows (nor the zeros that round a block up to paragraphs).
// Empty when no block holds the address.
std::span<const std::byte> voice_span(std::uint16_t es, std::size_t offset) {
    std::span<const std::byte> segment = dos::real_mode_segment(es);
    const std::size_t base = std::size_t{es} * 16;
    const std::size_t end = dos::block_end(base + offset);
    return segment.first(std::min(segment.size(), end > base ? end - base : 0));
}

}  // namespace

VoiceDriver::VoiceDriver(std::unique_ptr<AudioOutput> output, std::unique_ptr<AudioInput> input,
                         Jumpers jumpers)
    : jumpers_(jumpers),
      output_(std::move(output)),
      input_(std::move(input)),
      player_(output_.get(), [this] { tell_failure(); }),
      recorder_(input_.get(), [this] { tell_failure(); }) {}

VoiceDriver::~VoiceDriver() {
    recorder_.stop();
    player_.close();
}

std::uint16_t VoiceDriver::next_token() {
    // Tokens tell one voice from the next; 0 means idle.
    last_token_ = static_cast<std::uint16_t>(last_token_ % 0xFFFF + 1);
    return last_token_;
}

void VoiceDriver::tell_failure() {
    if (std::uint16_t window = failure_window_.load())
        platform::post_message_from_device(window, ctvoice::kCardFailsMessage, 0, 0);
}

void VoiceDriver::stop_all() {
    recorder_.stop();
    player_.stop();
}

void VoiceDriver::call(platform::RealModeRegisters& regs) {
    player_.tidy();
    recorder_.tidy();
    std::byte* image = driver_image(regs.cs);
    switch (regs.ebx & 0xFFFF) {
        case ctvoice::kDriverVersion:
            regs.eax = image ? read_word(image, layout::kVersionOffset) : 0;
            break;
        case ctvoice::kInitialise:
            initialise(regs, image);
            break;
        case ctvoice::kSpeaker:
            if (initialised_) player_.set_speaker((regs.eax & 0xFFFF) != 0);
            break;
        case ctvoice::kOutputVoice:
            if (initialised_ && image) output_voice(regs, image);
            break;
        case ctvoice::kInputVoice:
            if (initialised_ && image) input_voice(regs, image);
            break;
        case ctvoice::kStopVoice:
            stop_all();
            break;
        case ctvoice::kTerminate:
            stop_all();
            player_.close();
            last_prepared_.reset();
            initialised_ = false;
            failure_window_.store(0);
            if (image) store_status(status_word(image), 0);
            break;
        case ctvoice::kPauseVoice:
            player_.pause();
            break;
        case ctvoice::kContinueVoice:
            player_.resume();
            break;
        default:
            break;
    }
}

void VoiceDriver::initialise(platform::RealModeRegisters& regs, std::byte* image) {
    stop_all();
    failure_window_.store(static_cast<std::uint16_t>(regs.edx & 0xFFFF));
    std::uint32_t result = ctvoice::kInitOk;
    if (!image) {
        result = ctvoice::kInitCardFails;
    } else if (read_word(image, ctvoice::kIoAddressOffset) != jumpers_.io_address) {
        result = ctvoice::kInitIoAddressFails;
    } else if (std::to_integer<std::uint8_t>(image[ctvoice::kIrqOffset]) != jumpers_.irq) {
        result = ctvoice::kInitIrqFails;
    } else if (!player_.open()) {
        result = ctvoice::kInitCardFails;
    }
    initialised_ = result == ctvoice::kInitOk;
    if (initialised_) {
        player_.set_speaker(true);
    } else {
        player_.close();
    }
    if (image) store_status(status_word(image), 0);
    regs.eax = result;
}

void VoiceDriver::output_voice(const platform::RealModeRegisters& regs, std::byte* image) {
    recorder_.stop();
    try {
        VoiceChain chain = read_voice_chain(voice_span(regs.es, regs.edi & 0xFFFF), regs.edi & 0xFFFF);
        const OutputFormat format = player_.format();
        if (!last_prepared_ || !chain.sounds_as(last_chain_) || format.rate_hz != last_format_.rate_hz ||
            format.channels != last_format_.channels) {
            last_prepared_.reset();
            last_prepared_ = std::make_shared<const PreparedVoice>(
                prepare_voice(chain, format.rate_hz, format.channels));
            last_chain_ = std::move(chain);
            last_format_ = format;
        }
        const std::vector<Piece>& pieces = last_prepared_->pieces;
        bool has_frames = std::any_of(pieces.begin(), pieces.end(), [](const Piece& piece) {
            return (piece.kind == Piece::Kind::kSound || piece.kind == Piece::Kind::kSilence) &&
                   piece.frames > 0;
        });
        if (!has_frames) {
            player_.stop();
            return;
        }
        player_.play(last_prepared_, status_word(image), next_token());
    } catch (const std::exception&) {
        // A voice that cannot be prepared (no memory, a conversion the
        // resampler refuses) does not play.
        player_.stop();
    }
}

void VoiceDriver::input_voice(const platform::RealModeRegisters& regs, std::byte* image) {
    player_.stop();
    std::uint32_t rate_hz = std::clamp(std::uint32_t{regs.eax}, kMinRecordRateHz, kMaxRecordRateHz);
    std::size_t capacity = (regs.edx & 0xFFFF) << 16 | (regs.ecx & 0xFFFF);
    std::span<std::byte> segment = dos::real_mode_segment(regs.es);
    std::size_t begin = std::size_t{regs.edi & 0xFFFF} + 6;
    std::size_t room = begin < segment.size() ? segment.size() - begin : 0;
    std::span<std::byte> destination =
        segment.subspan(std::min(begin, segment.size()), std::min(capacity, room));
    recorder_.start(destination, static_cast<int>(rate_hz), status_word(image), next_token());
}

}  // namespace card
