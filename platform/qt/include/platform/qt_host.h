// The Qt 6 Widgets host: the program's windows as real windows.  It owns
// the QApplication; make one, on the main thread, before any window, and
// keep it for the program's life.  Everything here runs on the main thread.
//
// Test support: with CORVANE_QT_INVENTORY=<file> in the environment the
// host keeps <file> up to date with what is on the screen (windows, menus,
// open popups, children, in screen coordinates), for tests that drive the
// real program; with CORVANE_REPORT_FIRST_PAINT set it writes the wall
// clock time of the first paint that shows the program's drawing to
// standard error, for the start-up benchmark.
#pragma once

#include <memory>

#include "platform/host.h"

namespace platform {

class QtHost : public Host {
  public:
    // Installs itself as the platform's host.  Qt is started without a
    // command line: the platform reads none on the program's behalf.
    explicit QtHost(const char* program_name);
    ~QtHost() override;
    QtHost(const QtHost&) = delete;
    QtHost& operator=(const QtHost&) = delete;

    void wait_for_input(std::optional<std::uint32_t> deadline_ms) override;
    int message_box(const MessageBoxRequest& request) override;
    void beep(UINT type) override;
    void window_created(HWND hwnd) override;
    void window_destroyed(HWND hwnd) override;
    void window_changed(HWND hwnd, WindowChange what) override;
    Size show_top_level(HWND hwnd, int show_command, Size client) override;
    Surface* surface(HWND hwnd) override;
    std::optional<int> system_metric(int index) override;
    // Dialogs are laid out in the base units of the font their controls use.
    std::optional<FontMetrics> dialog_font_metrics() override;
    // In the font labels show their text in, the application's.
    std::optional<int> control_text_width(std::string_view text) override;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
