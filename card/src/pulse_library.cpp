/*
 * Opens libpulse at run time and fills a table of function pointers from it, looking each one up
 * by name. The first call of pulse() does the work, and later calls get the same table. Nothing is
 * thrown on failure: the first reason is kept as text in the table, and callers have to check
 * loaded() before calling through it.
 */
#include "pulse_library.h"

#include <dlfcn.h>

namespace card {
namespace {

// Function is deduced from the field, so the cast always gives the field's own type. A name not
// found leaves its field null, and only the first such name is reported.
template <class Function>
void bind(void* library, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && missing.empty()) missing = std::string("no ") + name + " in libpulse";
}

PulseLibrary load() {
    PulseLibrary l;
    // RTLD_NOW resolves the library's symbols here, so one that cannot be resolved fails the load
    // instead of a later call.
    void* handle = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        // dlerror may return null, which a std::string cannot be built from, and an empty text
        // would read as loaded.
        l.missing = why ? why : "libpulse.so.0 not found";
        return l;
    }
// Name and field come from one word, so they cannot drift apart. A field added to the table needs
// its line here too, or it stays null while loaded() still says true.
#define CORVANE_BIND(field) bind(handle, "pa_" #field, l.field, l.missing)
    CORVANE_BIND(threaded_mainloop_new);
    CORVANE_BIND(threaded_mainloop_free);
    CORVANE_BIND(threaded_mainloop_start);
    CORVANE_BIND(threaded_mainloop_stop);
    CORVANE_BIND(threaded_mainloop_lock);
    CORVANE_BIND(threaded_mainloop_unlock);
    CORVANE_BIND(threaded_mainloop_wait);
    CORVANE_BIND(threaded_mainloop_signal);
    CORVANE_BIND(threaded_mainloop_get_api);
    CORVANE_BIND(threaded_mainloop_in_thread);
    CORVANE_BIND(proplist_new);
    CORVANE_BIND(proplist_sets);
    CORVANE_BIND(proplist_free);
    CORVANE_BIND(context_new_with_proplist);
    CORVANE_BIND(context_unref);
    CORVANE_BIND(context_set_state_callback);
    CORVANE_BIND(context_connect);
    CORVANE_BIND(context_disconnect);
    CORVANE_BIND(context_get_state);
    CORVANE_BIND(context_errno);
    CORVANE_BIND(context_get_server_info);
    CORVANE_BIND(context_get_sink_info_by_name);
    CORVANE_BIND(context_rttime_new);
    CORVANE_BIND(rtclock_now);
    CORVANE_BIND(stream_new_with_proplist);
    CORVANE_BIND(stream_unref);
    CORVANE_BIND(stream_get_context);
    CORVANE_BIND(stream_get_state);
    CORVANE_BIND(stream_set_state_callback);
    CORVANE_BIND(stream_set_write_callback);
    CORVANE_BIND(stream_set_read_callback);
    CORVANE_BIND(stream_connect_playback);
    CORVANE_BIND(stream_connect_record);
    CORVANE_BIND(stream_disconnect);
    CORVANE_BIND(stream_begin_write);
    CORVANE_BIND(stream_cancel_write);
    CORVANE_BIND(stream_write);
    CORVANE_BIND(stream_writable_size);
    CORVANE_BIND(stream_peek);
    CORVANE_BIND(stream_drop);
    CORVANE_BIND(stream_drain);
    CORVANE_BIND(stream_flush);
    CORVANE_BIND(stream_cork);
    CORVANE_BIND(stream_update_timing_info);
    CORVANE_BIND(stream_get_latency);
    CORVANE_BIND(operation_unref);
    CORVANE_BIND(operation_cancel);
    CORVANE_BIND(strerror);
#undef CORVANE_BIND
    return l;
}

}  // namespace

// A thread that asks during the load waits for it to finish. A failed load is kept as well and not
// tried again.
const PulseLibrary& pulse() {
    // Never destroyed: a device closing at exit may still call it.
    static const PulseLibrary* const library = new PulseLibrary(load());
    return *library;
}

}  // namespace card
