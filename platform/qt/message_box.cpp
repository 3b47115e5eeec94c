// A message box as a QMessageBox laid out from the core's definition
// (message_box_layout): its buttons in order with the core's labels and
// no icons, the default one framed, in a frame drawn as the core's
// layout says (drawn_frame.h).
// Every key that answers a box (Enter, Escape) and the close button are
// put to the core's layout; Qt's own default and escape buttons never act.

#include "message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QIcon>
#include <QPushButton>
#include <optional>
#include <vector>

#include "dialog_mirror.h"
#include "drawn_frame.h"
#include "win16/user.h"

namespace platform {
namespace {

QMessageBox::StandardButton standard_button(int id) {
    switch (id) {
        case IDCANCEL:
            return QMessageBox::Cancel;
        case IDABORT:
            return QMessageBox::Abort;
        case IDRETRY:
            return QMessageBox::Retry;
        case IDIGNORE:
            return QMessageBox::Ignore;
        case IDYES:
            return QMessageBox::Yes;
        case IDNO:
            return QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

QMessageBox::Icon box_icon(UINT flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// The box with its answer: set by a click on a button, by a key the layout
// answers, or by the close button when Escape would answer.
class CoreMessageBox : public QMessageBox {
  public:
    CoreMessageBox(const MessageBoxRequest& request, QWidget* owner)
        : QMessageBox(box_icon(request.flags), QString::fromUtf8(request.caption.c_str()),
                      QString::fromUtf8(request.text.c_str()), QMessageBox::NoButton, owner),
          layout_(message_box_layout(request.flags)) {
        setTextFormat(Qt::PlainText);
        // Modal to its owner's window, as a Windows 3.0 box is: the core
        // disables the owner meanwhile; a box without an owner blocks nothing.
        setWindowModality(Qt::WindowModal);
        for (std::size_t i = 0; i < layout_.buttons.size(); ++i) {
            const int id = layout_.buttons[i];
            QPushButton* button = addButton(standard_button(id));
            // Plain text, as Windows' boxes have it: no icon of the style.
            button->setText(QString::fromUtf8(layout_.labels.at(i).c_str()));
            button->setIcon(QIcon());
            // Only the core's layout answers Enter.
            button->setAutoDefault(false);
            ids_.push_back({button, id});
            QObject::connect(button, &QAbstractButton::clicked, [this, id] { answer(id); });
        }
        // Framed as the default, and the focus starts there.
        setDefaultButton(static_cast<QPushButton*>(ids_[layout_.default_index].button.data()));
        if (!layout_.escape_answer) setWindowFlag(Qt::WindowCloseButtonHint, false);
        // A caption and a system menu only, drawn here: a window manager's
        // frame would add minimise and maximise buttons.
        draw_frame(this, layout_.frame);
        qApp->installEventFilter(this);
    }

    int answer() const { return answer_; }

  protected:
    // Before the focus widget (a button that would click itself on Enter)
    // and before QMessageBox's own escape button.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::KeyPress;
        if (!press && event->type() != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this) return false;
        // Tab stays Qt's: it moves the focus among the box's buttons.
        std::optional<DialogKey> key = dialog_key(*static_cast<QKeyEvent*>(event));
        if (key != DialogKey::Enter && key != DialogKey::Escape) return false;
        event->accept();
        if (press) answer(layout_.answer_to(*key, focused_button()));
        return true;
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        answer(layout_.escape_answer);
    }

  private:
    struct ButtonId {
        QPointer<QAbstractButton> button;
        int id = 0;
    };

    int focused_button() const {
        for (const ButtonId& b : ids_)
            if (b.button && b.button->hasFocus()) return b.id;
        return 0;
    }
    void answer(int id) {
        if (!id || answer_) return;
        answer_ = id;
        hide();
    }

    MessageBoxLayout layout_;
    std::vector<ButtonId> ids_;
    int answer_ = 0;
};

}  // namespace

int run_message_box(const MessageBoxRequest& request, QWidget* owner,
                    const std::function<void()>& serve) {
    CoreMessageBox box(request, owner);
    box.show();
    while (!box.answer() && !quit_pending()) serve();
    if (box.answer()) return box.answer();
    return message_box_layout(request.flags).quit_answer();
}

}  // namespace platform
