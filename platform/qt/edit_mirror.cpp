// "EDIT" as a QLineEdit.  The user's edits go to the core (type_text),
// whose edit box decides what stays of them (its limit, in characters) and
// tells the parent; the line edit then shows the core's text.  No limit of
// Qt's own applies: a rule kept here would count differently from the
// core's and go unseen by the other host and the tests.  A text a screen
// reader sets (Qt's accessible line edit sets the widget's text) is the
// user's edit too.

#include <QLineEdit>
#include <algorithm>
#include <limits>

#include "platform/dialog_input.h"
#include "win16/dialog.h"
#include "window_mirror.h"

namespace platform {
namespace {

class EditMirror : public ChildMirror {
  public:
    EditMirror(HWND hwnd, QLineEdit* edit) : ChildMirror(hwnd, edit), edit_(edit) {
        // Every change but the core's own: the keyboard's, and a screen
        // reader's, which sets the text as the core's does.
        QObject::connect(edit_, &QLineEdit::textChanged, [this](const QString& text) {
            if (!showing_) typed(text);
        });
    }

  protected:
    void sync_control(WindowChange what, const WindowView& view) override {
        if (what & (WindowChange::Text | WindowChange::Control)) show_text(view.text);
        // The dialog manager selects an edit's text as it gives it the
        // focus, so typing replaces it.
        if ((what & WindowChange::Focus) && GetFocus() == hwnd()) edit_->selectAll();
    }

  private:
    void show_text(const std::string& text) {
        const QString shown = QString::fromUtf8(text.c_str());
        if (edit_->text() == shown) return;
        showing_ = true;
        edit_->setText(shown);
        showing_ = false;
    }

    void typed(const QString& text) {
        // What follows the cursor was there before the edit; the cursor
        // stays in front of it when the core cuts what the user put in.
        const int cursor_at = edit_->cursorPosition();
        const qsizetype after_cursor = text.size() - cursor_at;
        const std::size_t caret = static_cast<std::size_t>(text.left(cursor_at).toUtf8().size());
        type_text(hwnd(), text.toStdString(), caret);
        std::optional<WindowView> view = window_view(hwnd());
        if (!view) return;
        show_text(view->text);
        if (edit_->text() != text) {
            const qsizetype cursor = edit_->text().size() - after_cursor;
            edit_->setCursorPosition(static_cast<int>(std::clamp<qsizetype>(cursor, 0, edit_->text().size())));
        }
    }

    QLineEdit* edit_;
    bool showing_ = false;  // the core's text is being shown
};

}  // namespace

std::unique_ptr<ChildMirror> make_edit_mirror(HWND hwnd, QWidget* parent, const MirrorServices&) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(std::numeric_limits<int>::max());  // the core's limit is the one
    const DWORD style = window_view(hwnd).value_or(WindowView{}).style;
    edit->setFrame((style & WS_BORDER) != 0);
    Qt::Alignment align = Qt::AlignLeft;
    if ((style & 0x3) == ES_CENTER) align = Qt::AlignHCenter;
    if ((style & 0x3) == ES_RIGHT) align = Qt::AlignRight;
    edit->setAlignment(align | Qt::AlignVCenter);
    if (style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    return std::make_unique<EditMirror>(hwnd, edit);
}

}  // namespace platform
