/* Tells whether a client holds the keyboard: exits 0 while another client
 * has an active grab of it (a grab of our own is refused), 1 when it is
 * free, in which case the grab it got is let go at once.  The X protocol
 * has no way to ask without trying.
 * Usage: keyboard_grabbed */
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "keyboard_grabbed: cannot open the display\n");
        return 2;
    }
    const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                                     CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return status == AlreadyGrabbed ? 0 : 1;
}
