// Test support of the Qt host (see platform/qt_host.h): the inventory of
// what is on the screen, and the report of the first paint.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "window_mirror.h"

namespace platform {

class Inventory {
  public:
    // Reads CORVANE_QT_INVENTORY; without it the inventory does nothing.
    explicit Inventory(const std::map<HWND, std::unique_ptr<WindowMirror>>& mirrors);
    // Rewrites the file when what it would say changed; called after each
    // round of Qt's events.
    void update();

  private:
    std::string describe() const;

    const std::map<HWND, std::unique_ptr<WindowMirror>>& mirrors_;
    std::string path_;
    std::string written_;
};

class FirstPaintReport {
  public:
    // Reads CORVANE_REPORT_FIRST_PAINT.
    FirstPaintReport();
    void painted(HWND hwnd);

  private:
    bool wanted_ = false;
    bool done_ = false;
};

}  // namespace platform
