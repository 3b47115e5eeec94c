// "EDIT" as a QLineEdit.  The user's edits go to the core (type_text),
// which keeps the text and tells the parent; the program's text shows as
// the core has it.  The limit bounds what the user types, never what the
// program sets: a longer text from the program shows whole.

#include <QLineEdit>
#include <algorithm>

#include "platform/controls/edit.h"
#include "platform/dialog_input.h"
#include "win16/dialog.h"
#include "window_mirror.h"

namespace platform {
namespace {

class EditMirror : public ChildMirror {
  public:
    EditMirror(HWND hwnd, QLineEdit* edit) : ChildMirror(hwnd, edit), edit_(edit) {
        // textEdited comes for the user's edits only, not for setText.
        QObject::connect(edit_, &QLineEdit::textEdited,
                         [this](const QString& text) { typed(text); });
    }

  protected:
    void sync_control(WindowChange what, const WindowView& view) override {
        if (what & (WindowChange::Text | WindowChange::Control)) show_text(view.text);
        // The dialog manager selects an edit's text as it gives it the
        // focus, so typing replaces it.
        if ((what & WindowChange::Focus) && GetFocus() == hwnd()) edit_->selectAll();
    }

  private:
    int limit() const { return edit_view(hwnd()).value_or(EditView{}).limit; }

    void show_text(const std::string& text) {
        const QString shown = QString::fromUtf8(text.c_str());
        edit_->setMaxLength(std::max<int>(limit(), static_cast<int>(shown.size())));
        if (edit_->text() != shown) edit_->setText(shown);
    }

    void typed(const QString& text) {
        const std::string utf8 = text.toStdString();
        std::optional<WindowView> view = window_view(hwnd());
        if (!view) return;
        // The limit counts the core's characters (bytes); what would pass it
        // is refused, as a full edit box refuses a key, unless it shortens a
        // longer text the program set.
        const std::size_t bound = static_cast<std::size_t>(std::max(limit(), 0));
        const bool refused = utf8.size() > bound && utf8.size() >= view->text.size();
        if (refused || !type_text(hwnd(), utf8)) {
            // The text goes back, the cursor to where the edit began.
            const QString before = QString::fromUtf8(view->text.c_str());
            const auto grown = text.size() - before.size();
            const int cursor =
                edit_->cursorPosition() - static_cast<int>(std::max<qsizetype>(grown, 0));
            show_text(view->text);
            edit_->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(before.size())));
        }
    }

    QLineEdit* edit_;
};

}  // namespace

std::unique_ptr<ChildMirror> make_edit_mirror(HWND hwnd, QWidget* parent, const MirrorServices&) {
    auto* edit = new QLineEdit(parent);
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
