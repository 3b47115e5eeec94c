// "STATIC" as a QLabel: plain text, top-aligned, on the window's white.

#include <QLabel>

#include "platform/controls/static_text.h"
#include "window_mirror.h"

namespace platform {
namespace {

class StaticMirror : public ChildMirror {
  public:
    StaticMirror(HWND hwnd, QLabel* label) : ChildMirror(hwnd, label), label_(label) {}

  protected:
    void sync_control(WindowChange what, const WindowView& view) override {
        if (what & WindowChange::Text) label_->setText(static_text(view.text));
        Qt::Alignment align = Qt::AlignLeft;
        if (std::optional<StaticView> state = static_view(hwnd())) {
            if (state->align == TextAlign::Center) align = Qt::AlignHCenter;
            if (state->align == TextAlign::Right) align = Qt::AlignRight;
        }
        label_->setAlignment(align | Qt::AlignTop);
    }

  private:
    QLabel* label_;
};

}  // namespace

QString static_text(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') shown += '&', ++i;
            continue;
        }
        shown += text[i];
    }
    return QString::fromUtf8(shown.c_str());
}

std::unique_ptr<ChildMirror> make_static_mirror(HWND hwnd, QWidget* parent, const MirrorServices&) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return std::make_unique<StaticMirror>(hwnd, label);
}

}  // namespace platform
