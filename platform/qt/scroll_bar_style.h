// The style a scroll bar mirror draws and takes its clicks with: the
// parts of the core's scroll_bar_parts, drawn as Windows draws a bar.
// Main thread only.
#pragma once

class QObject;
class QStyle;

namespace platform {

// A new style, deleted with `owner`.
QStyle* make_scroll_bar_style(QObject* owner);

}  // namespace platform
