// libpulse, the sound server's client library (PulseAudio's, which
// PipeWire's pulse server serves as well), loaded at run time.  Linked, it
// and the libraries it needs would be loaded and bound before main, on the
// way to the first paint; loaded, they come in on the card's early-start
// thread, and a machine without the library still starts (its card then
// fails to initialise).  Only pulse_*.cpp see it.
#pragma once

#include <pulse/pulseaudio.h>

#include <string>

namespace card {

struct PulseLibrary {
    decltype(&pa_threaded_mainloop_new) threaded_mainloop_new = nullptr;
    decltype(&pa_threaded_mainloop_free) threaded_mainloop_free = nullptr;
    decltype(&pa_threaded_mainloop_start) threaded_mainloop_start = nullptr;
    decltype(&pa_threaded_mainloop_stop) threaded_mainloop_stop = nullptr;
    decltype(&pa_threaded_mainloop_lock) threaded_mainloop_lock = nullptr;
    decltype(&pa_threaded_mainloop_unlock) threaded_mainloop_unlock = nullptr;
    decltype(&pa_threaded_mainloop_wait) threaded_mainloop_wait = nullptr;
    decltype(&pa_threaded_mainloop_signal) threaded_mainloop_signal = nullptr;
    decltype(&pa_threaded_mainloop_get_api) threaded_mainloop_get_api = nullptr;
    decltype(&pa_threaded_mainloop_in_thread) threaded_mainloop_in_thread = nullptr;
    decltype(&pa_proplist_new) proplist_new = nullptr;
    decltype(&pa_proplist_sets) proplist_sets = nullptr;
    decltype(&pa_proplist_free) proplist_free = nullptr;
    decltype(&pa_context_new_with_proplist) context_new_with_proplist = nullptr;
    decltype(&pa_context_unref) context_unref = nullptr;
    decltype(&pa_context_set_state_callback) context_set_state_callback = nullptr;
    decltype(&pa_context_connect) context_connect = nullptr;
    decltype(&pa_context_disconnect) context_disconnect = nullptr;
    decltype(&pa_context_get_state) context_get_state = nullptr;
    decltype(&pa_context_errno) context_errno = nullptr;
    decltype(&pa_context_get_server_info) context_get_server_info = nullptr;
    decltype(&pa_context_get_sink_info_by_name) context_get_sink_info_by_name = nullptr;
    decltype(&pa_context_rttime_new) context_rttime_new = nullptr;
    decltype(&pa_rtclock_now) rtclock_now = nullptr;
    decltype(&pa_stream_new_with_proplist) stream_new_with_proplist = nullptr;
    decltype(&pa_stream_unref) stream_unref = nullptr;
    decltype(&pa_stream_get_context) stream_get_context = nullptr;
    decltype(&pa_stream_get_state) stream_get_state = nullptr;
    decltype(&pa_stream_set_state_callback) stream_set_state_callback = nullptr;
    decltype(&pa_stream_set_write_callback) stream_set_write_callback = nullptr;
    decltype(&pa_stream_set_read_callback) stream_set_read_callback = nullptr;
    decltype(&pa_stream_connect_playback) stream_connect_playback = nullptr;
    decltype(&pa_stream_connect_record) stream_connect_record = nullptr;
    decltype(&pa_stream_disconnect) stream_disconnect = nullptr;
    decltype(&pa_stream_begin_write) stream_begin_write = nullptr;
    decltype(&pa_stream_cancel_write) stream_cancel_write = nullptr;
    decltype(&pa_stream_write) stream_write = nullptr;
    decltype(&pa_stream_writable_size) stream_writable_size = nullptr;
    decltype(&pa_stream_peek) stream_peek = nullptr;
    decltype(&pa_stream_drop) stream_drop = nullptr;
    decltype(&pa_stream_drain) stream_drain = nullptr;
    decltype(&pa_stream_flush) stream_flush = nullptr;
    decltype(&pa_stream_cork) stream_cork = nullptr;
    decltype(&pa_stream_update_timing_info) stream_update_timing_info = nullptr;
    decltype(&pa_stream_get_latency) stream_get_latency = nullptr;
    decltype(&pa_operation_unref) operation_unref = nullptr;
    decltype(&pa_operation_cancel) operation_cancel = nullptr;
    decltype(&pa_strerror) strerror = nullptr;
    std::string missing;  // why it could not be loaded; empty once loaded

    bool loaded() const { return missing.empty(); }
};

// Loaded once, by whichever thread asks first, and never unloaded (its
// threads may outlive any owner here).
const PulseLibrary& pulse();

}  // namespace card
