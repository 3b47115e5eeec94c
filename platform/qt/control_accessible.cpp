// Buttons, scroll bars and drop-down lists to a screen reader.  What a
// screen reader does goes to the core as the user's click or scroll would:
// Qt's own interfaces toggle a radio button's check
// (QAbstractButton::toggle) or set a scroll bar's value themselves, so the
// window showed what the program never heard of (two radio buttons
// checked, a rate the bar's thumb did not give).  Here the role, the check
// and the value are read from the core, and every action is the platform's
// input call.  A drop-down list is named as the core names it: Qt's own
// interface names it by its value on Linux.

#include "control_accessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QScrollBar>
#include <algorithm>

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/scroll_bar.h"
#include "platform/dialog_input.h"
#include "platform/input.h"
#include "window_mirror.h"

namespace platform {
namespace {

bool checkable(ButtonKind kind) {
    return kind != ButtonKind::Push && kind != ButtonKind::DefaultPush;
}

QAccessible::Role role_of(ButtonKind kind) {
    switch (kind) {
        case ButtonKind::Radio:
        case ButtonKind::AutoRadio:
            return QAccessible::RadioButton;
        case ButtonKind::CheckBox:
        case ButtonKind::AutoCheckBox:
            return QAccessible::CheckBox;
        default:
            return QAccessible::PushButton;
    }
}

// A press as the mouse's: a control that takes click focus takes the
// focus first (ChildMirror's press does the same), then the click.
void press_as_a_click(QWidget* widget, HWND hwnd) {
    if (widget->focusPolicy() & Qt::ClickFocus) take_focus(hwnd);
    click_button(hwnd);
}

class ButtonAccessible : public QAccessibleWidget {
  public:
    ButtonAccessible(QAbstractButton* button, HWND hwnd, ButtonKind kind)
        : QAccessibleWidget(button, role_of(kind)), hwnd_(hwnd), kind_(kind) {}

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        // The core names every button; until it has, its label.
        if (t == QAccessible::Name && text.isEmpty())
            text = static_cast<QAbstractButton*>(widget())->text().remove('&');
        return text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const std::optional<ButtonView> view = button_view(hwnd_);
        if (checkable(kind_)) {
            state.checkable = true;
            state.checked = view && view->checked;
        } else {
            state.defaultButton = view && view->kind == ButtonKind::DefaultPush;
        }
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << (checkable(kind_) ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction() || action == toggleAction())
            press_as_a_click(widget(), hwnd_);
        else if (action == setFocusAction())
            take_focus(hwnd_);
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    HWND hwnd_;
    ButtonKind kind_;
};

// The bar's value is the core's position; a new value is a drag of the
// thumb there, and Increase and Decrease are clicks on the arrows.
class ScrollBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    ScrollBarAccessible(QScrollBar* bar, HWND hwnd)
        : QAccessibleWidget(bar, QAccessible::ScrollBar), hwnd_(hwnd) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return view().pos; }
    QVariant maximumValue() const override { return view().max; }
    QVariant minimumValue() const override { return view().min; }
    QVariant minimumStepSize() const override { return 1; }
    void setCurrentValue(const QVariant& value) override {
        const int position = std::clamp(value.toInt(), view().min, view().max);
        scroll_action(hwnd_, SB_THUMBTRACK, position);
        scroll_action(hwnd_, SB_THUMBPOSITION, position);
        scroll_action(hwnd_, SB_ENDSCROLL, 0);
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << increaseAction() << decreaseAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == increaseAction() || action == decreaseAction()) {
            scroll_action(hwnd_, action == increaseAction() ? SB_LINEDOWN : SB_LINEUP, 0);
            scroll_action(hwnd_, SB_ENDSCROLL, 0);
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

  private:
    ScrollBarView view() const { return scroll_bar_view(hwnd_).value_or(ScrollBarView{}); }

    HWND hwnd_;
};

// The list's name is the core's (its label), its value the entry shown;
// its one child is the list that drops down, as in Qt's own.  A press
// drops the list as a click on it does.
class ComboBoxAccessible : public QAccessibleWidget {
  public:
    ComboBoxAccessible(QComboBox* combo, HWND hwnd)
        : QAccessibleWidget(combo, QAccessible::ComboBox), hwnd_(hwnd) {}

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == combo()->view() ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = combo()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << showMenuAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (widget()->focusPolicy() & Qt::ClickFocus) take_focus(hwnd_);
            combo()->showPopup();
        } else if (action == setFocusAction()) {
            take_focus(hwnd_);
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

    HWND hwnd_;
};

QAccessibleInterface* control_accessible(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    const HWND hwnd = widget ? mirrored_window(widget) : 0;
    if (!hwnd) return nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const std::optional<ButtonView> view = button_view(hwnd);
        if (view && view->kind != ButtonKind::GroupBox)
            return new ButtonAccessible(button, hwnd, view->kind);
    }
    if (auto* bar = qobject_cast<QScrollBar*>(widget))
        if (scroll_bar_view(hwnd)) return new ScrollBarAccessible(bar, hwnd);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        if (combo_box_view(hwnd)) return new ComboBoxAccessible(combo, hwnd);
    return nullptr;
}

}  // namespace

void install_control_accessibility() {
    static const bool installed = (QAccessible::installFactory(control_accessible), true);
    (void)installed;
}

}  // namespace platform
