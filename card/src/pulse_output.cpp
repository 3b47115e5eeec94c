// The card's output on the sound server: one stream per run.
//
// A run goes: waiting for the context, then connecting its stream (both
// bounded by kStartUsec), then playing (the server asks for frames and
// render fills them), then draining once render said the voice has no
// more, then played_out when the sink has played it (drain's answer, or
// the time the rest takes, whichever comes first).  The
// server going away, or a stream that fails or does not come in time,
// ends it through lost instead.  Every step runs under the loop's lock:
// on the loop's thread, or on the main thread in start, stop and
// set_paused.

#include <cstdio>

#include "pulse_devices.h"
#include "pulse_server.h"

namespace card {
namespace {

const PulseLibrary& pa() {
    return pulse();
}

// Nothing here needs a short buffer: Stop flushes and Pause corks, so
// both are heard at once whatever the buffer holds.
constexpr int kBufferMs = 2000;
// A stream that is not playing this long after Play is taken for lost.
constexpr pa_usec_t kStartUsec = 2 * PA_USEC_PER_SEC;

class PulseOutput final : public AudioOutput, private PulseServer::Client {
  public:
    PulseOutput() : server_(PulseServer::get()) {}
    ~PulseOutput() override { close(); }

    bool open(OutputCallbacks callbacks) override {
        close();
        if (!server_->usable()) return false;
        std::optional<OutputFormat> format = server_->find_output_format();
        if (!format) return false;
        format_ = *format;
        frame_bytes_ = sizeof(float) * static_cast<std::size_t>(format_.channels);
        PulseServer::Lock lock(*server_);
        callbacks_ = std::move(callbacks);
        server_->add_client(this);
        open_ = true;
        return true;
    }
    void close() override {
        if (!open_) return;
        PulseServer::Lock lock(*server_);
        end_run();
        server_->remove_client(this);
        callbacks_ = {};
        open_ = false;
    }
    bool is_open() const override { return open_; }
    OutputFormat format() const override { return format_; }

    bool start() override {
        if (!open_) return false;
        PulseServer::Lock lock(*server_);
        end_run();
        step_ = Step::kWaiting;
        corked_ = false;
        // The context, or a connection on its way (context_ready follows);
        // one that fails at once has ended the run already.
        pa_context* context = server_->context();
        if (step_ != Step::kWaiting) return true;
        timer_ = server_->after(kStartUsec, &PulseOutput::on_start_timeout, this);
        if (!timer_) {
            lose();
        } else if (context) {
            make_stream(context);
        }
        return true;
    }
    void stop() override {
        if (!open_) return;
        PulseServer::Lock lock(*server_);
        end_run();
    }
    void set_paused(bool paused) override {
        if (!open_) return;
        PulseServer::Lock lock(*server_);
        if (corked_ == paused) return;
        corked_ = paused;
        if (!stream_ || pa().stream_get_state(stream_) != PA_STREAM_READY) return;  // corked when ready
        if (pa_operation* operation = pa().stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr))
            pa().operation_unref(operation);
        if (step_ == Step::kDraining) {
            // Held, the rest does not play: it is timed again once it does.
            if (paused) server_->cancel(timer_);
            if (!paused) time_the_rest();
        }
        if (!paused) fill();
    }

  private:
    enum class Step { kNone, kWaiting, kConnecting, kPlaying, kDraining };

    // PulseServer::Client
    void context_ready(pa_context* context) override {
        if (step_ == Step::kWaiting) make_stream(context);
    }
    void context_lost() override {
        if (step_ != Step::kNone) lose();
    }

    void make_stream(pa_context* context) {
        pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(format_.rate_hz),
                            static_cast<std::uint8_t>(format_.channels)};
        pa_proplist* properties = pa().proplist_new();
        pa().proplist_sets(properties, PA_PROP_MEDIA_NAME, "Corvane voice");
        stream_ = pa().stream_new_with_proplist(context, "Corvane voice", &spec, nullptr, properties);
        pa().proplist_free(properties);
        if (!stream_) return lose();
        pa().stream_set_state_callback(stream_, &PulseOutput::on_stream_state, this);
        pa().stream_set_write_callback(stream_, &PulseOutput::on_writable, this);
        const auto buffer_bytes =
            static_cast<std::uint32_t>(frame_bytes_ * static_cast<std::size_t>(format_.rate_hz) * kBufferMs / 1000);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength = buffer_bytes;
        // It plays as soon as the first frames are there: they are the
        // voice, written whole at the first request.
        attributes.prebuf = static_cast<std::uint32_t>(frame_bytes_);
        // Asked for in eighths: a quarter of a second at a time, four
        // wake-ups a second, where the server's default asks every few
        // milliseconds and doubles what the program takes.
        attributes.minreq = buffer_bytes / 8;
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        const auto flags = corked_ ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS;
        step_ = Step::kConnecting;
        if (pa().stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) lose();
    }

    // Renders what the server asks for, while the run plays and is not held.
    void fill() {
        if (step_ != Step::kPlaying || corked_) return;
        std::size_t wanted = pa().stream_writable_size(stream_);
        while (wanted != static_cast<std::size_t>(-1) && wanted >= frame_bytes_) {
            void* data = nullptr;
            std::size_t bytes = wanted - wanted % frame_bytes_;
            if (pa().stream_begin_write(stream_, &data, &bytes) < 0 || !data) return;
            bytes -= bytes % frame_bytes_;
            Rendered rendered =
                callbacks_.render(std::span<float>(static_cast<float*>(data), bytes / sizeof(float)));
            if (rendered.frames > 0) {
                pa().stream_write(stream_, data, rendered.frames * frame_bytes_, nullptr, 0, PA_SEEK_RELATIVE);
            } else {
                pa().stream_cancel_write(stream_);
            }
            if (!rendered.more) return drain();
            if (rendered.frames == 0) return;
            wanted = pa().stream_writable_size(stream_);
        }
    }

    // The voice has no more: the stream plays out what it holds.  The run
    // ends at the drain's answer, or earlier when the time all it holds
    // takes to play, told right after the last write, has passed.
    void drain() {
        step_ = Step::kDraining;
        operation_ = pa().stream_drain(stream_, &PulseOutput::on_drained, this);
        // Not from inside the server's request, which still holds the
        // stream: from the loop, a moment later.
        if (!operation_) timer_ = server_->after(0, &PulseOutput::on_end_later, this);
        if (!operation_ && !timer_) return played();
        time_the_rest();
    }
    // Asks how long what the stream and the sink hold takes to play: the
    // frames written and not yet played plus the sink's latency, a sum
    // that stays true however far ahead the sink renders.
    void time_the_rest() {
        if (timing_) return;
        timing_ = pa().stream_update_timing_info(stream_, &PulseOutput::on_timing, this);
    }
    static void on_timing(pa_stream* stream, int success, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        if (stream != output->stream_) return;
        pa().operation_unref(output->timing_);
        output->timing_ = nullptr;
        pa_usec_t rest = 0;
        int negative = 0;
        if (output->step_ != Step::kDraining || output->corked_ || !success ||
            pa().stream_get_latency(stream, &rest, &negative) < 0 || negative)
            return;  // the drain's answer ends the run
        output->server_->cancel(output->timer_);
        output->timer_ = output->server_->after(rest, &PulseOutput::on_end_later, self);
    }
    static void on_drained(pa_stream* stream, int success, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        if (stream != output->stream_ || output->step_ != Step::kDraining) return;
        output->forget_operation();
        if (!success) return;  // flushed or gone: stop or lost ends the run
        // The server answers a drain once the sink has played the last
        // frame; PulseAudio only when it has rendered past it by its whole
        // buffer, which the time asked for at the last write beats (on an
        // idle sink of 2 s blocks a 9 s voice's drain came 1.7 s late).
        output->played();
    }
    static void on_end_later(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        static_cast<PulseOutput*>(self)->played();
    }

    static void on_stream_state(pa_stream* stream, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        if (stream != output->stream_) return;
        switch (pa().stream_get_state(stream)) {
            case PA_STREAM_READY:
                if (output->step_ != Step::kConnecting) return;
                output->server_->cancel(output->timer_);
                output->step_ = Step::kPlaying;
                if (output->corked_) {
                    if (pa_operation* operation = pa().stream_cork(stream, 1, nullptr, nullptr))
                        pa().operation_unref(operation);
                }
                output->fill();
                return;
            case PA_STREAM_FAILED:
                std::fprintf(stderr, "Corvane: the voice's stream failed: %s\n",
                             pa().strerror(pa().context_errno(pa().stream_get_context(stream))));
                output->lose();
                return;
            default:
                return;
        }
    }
    static void on_writable(pa_stream* stream, std::size_t, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        if (stream == output->stream_) output->fill();
    }
    static void on_start_timeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        if (output->step_ == Step::kWaiting || output->step_ == Step::kConnecting) {
            std::fprintf(stderr, "Corvane: the sound server did not take the voice in time\n");
            output->lose();
        }
    }

    void forget_operation() {
        if (!operation_) return;
        pa().operation_unref(operation_);
        operation_ = nullptr;
    }
    // Lets the stream go, unheard, and ends the run without a word.
    void end_run() {
        server_->cancel(timer_);
        if (operation_) {
            pa().operation_cancel(operation_);
            forget_operation();
        }
        if (timing_) {
            pa().operation_cancel(timing_);
            pa().operation_unref(timing_);
            timing_ = nullptr;
        }
        // What the stream holds is dropped at the server, unheard.
        if (stream_ && pa().stream_get_state(stream_) == PA_STREAM_READY) {
            if (pa_operation* operation = pa().stream_flush(stream_, nullptr, nullptr))
                pa().operation_unref(operation);
        }
        PulseServer::release(stream_);
        step_ = Step::kNone;
    }
    void played() {
        end_run();
        callbacks_.played_out();
    }
    void lose() {
        end_run();
        callbacks_.lost();
    }

    std::shared_ptr<PulseServer> server_;
    OutputCallbacks callbacks_;
    OutputFormat format_;
    std::size_t frame_bytes_ = 0;
    bool open_ = false;  // main thread
    // Under the loop's lock:
    Step step_ = Step::kNone;
    pa_stream* stream_ = nullptr;
    pa_operation* operation_ = nullptr;  // the drain
    pa_operation* timing_ = nullptr;     // the timing asked for at the last write
    pa_time_event* timer_ = nullptr;     // the start's limit, then the end's
    bool corked_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> make_pulse_output() {
    return std::make_unique<PulseOutput>();
}

void start_pulse_early() {
    PulseServer::get()->start_early();
}

}  // namespace card
