#include "message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <vector>

#include "win16/user.h"

namespace platform {
namespace {

struct Choice {
    QMessageBox::StandardButton button;
    int id;
};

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

std::vector<Choice> choices(UINT flags) {
    std::vector<Choice> list;
    for (int id : message_box_buttons(flags)) list.push_back({standard_button(id), id});
    return list;
}

QMessageBox::Icon icon(UINT flags) {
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

}  // namespace

int run_message_box(const MessageBoxRequest& request, QWidget* owner,
                    const std::function<void()>& serve) {
    const std::vector<Choice> buttons = choices(request.flags);
    QMessageBox box(icon(request.flags), QString::fromUtf8(request.caption.c_str()),
                    QString::fromUtf8(request.text.c_str()), QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    // Modal to its owner's window, as a Windows 3.0 box is: the core
    // disables the owner meanwhile; a box without an owner blocks nothing.
    box.setWindowModality(Qt::WindowModal);
    for (const Choice& choice : buttons) box.addButton(choice.button);
    std::size_t default_index = 0;
    if (request.flags & MB_DEFBUTTON2) default_index = 1;
    if (request.flags & MB_DEFBUTTON3) default_index = 2;
    if (default_index < buttons.size()) box.setDefaultButton(buttons[default_index].button);
    // Escape and the title bar's close answer Cancel, else the only button.
    int escape_id = 0;
    for (const Choice& choice : buttons)
        if (choice.id == IDCANCEL) escape_id = IDCANCEL;
    if (!escape_id && buttons.size() == 1) escape_id = buttons[0].id;
    for (const Choice& choice : buttons)
        if (choice.id == escape_id) box.setEscapeButton(choice.button);

    bool answered = false;
    QObject::connect(&box, &QMessageBox::finished, [&answered] { answered = true; });
    box.show();
    while (!answered) serve();

    QAbstractButton* clicked = box.clickedButton();
    for (const Choice& choice : buttons)
        if (clicked && box.standardButton(clicked) == choice.button) return choice.id;
    return escape_id ? escape_id : buttons.front().id;
}

}  // namespace platform
