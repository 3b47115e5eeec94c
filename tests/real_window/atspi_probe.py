#!/usr/bin/python3
# Reads and drives the program over the accessibility bus (AT-SPI), as a
# screen reader does.  Run with Debian's own python3, which has pyatspi.
#
#   atspi_probe.py dump                 every object of the program: role|name
#   atspi_probe.py places               the same with each one's place on the
#                                       screen: role|name|x y width height
#   atspi_probe.py checked ROLE         the names of the checked ROLE objects
#   atspi_probe.py wait ROLE NAME...    until an object of each ROLE|NAME
#                                       pair shows (10 s), else exit 1
#   atspi_probe.py press NAME           a push button's action (its click)
#   atspi_probe.py act ROLE NAME ACTION the named action of a ROLE object
#   atspi_probe.py settext ROLE NAME TEXT   sets an editable text's contents
#   atspi_probe.py menu TITLE ITEM      the menu bar's TITLE, then its ITEM
#
# The program is the application named "corvane" on the bus.
import sys
import time

import pyatspi


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "corvane":
            return app
    return None


def objects(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from objects(child)


def listing():
    app = program()
    if app is None:
        return []
    try:
        return [(o.getRoleName(), o.name, o) for o in objects(app)]
    except Exception:  # the tree changed under the walk: read it again
        return []


def find(role, name):
    """The first ROLE object named NAME, waited for up to 10 s."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        for r, n, node in listing():
            if r == role and n == name:
                return node
        time.sleep(0.1)
    return None


def act(role, name, action_name=None):
    """The action ACTION_NAME (else the first action) of the first ROLE
    object named NAME, within 10 s."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        node = find(role, name)
        if node is not None:
            action = node.queryAction()
            for i in range(action.nActions):
                if action_name is None or action.getName(i) == action_name:
                    action.doAction(i)
                    return True
        time.sleep(0.1)
    return False


def place(node):
    try:
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return f"{e.x} {e.y} {e.width} {e.height}"
    except Exception:  # an object without a place
        return "-"


def main(argv):
    if argv[0] == "dump":
        for role, name, _ in listing():
            print(f"{role}|{name}")
        return 0
    if argv[0] == "places":
        for role, name, node in listing():
            print(f"{role}|{name}|{place(node)}")
        return 0
    if argv[0] == "checked":
        for role, name, node in listing():
            if role == argv[1] and node.getState().contains(pyatspi.STATE_CHECKED):
                print(name)
        return 0
    if argv[0] == "act":
        if act(argv[1], argv[2], argv[3]):
            return 0
        print(f"no {argv[1]} {argv[2]!r} with the action {argv[3]!r}")
        return 1
    if argv[0] == "settext":
        node = find(argv[1], argv[2])
        if node is None:
            print(f"no {argv[1]} {argv[2]!r}")
            return 1
        return 0 if node.queryEditableText().setTextContents(argv[3]) else 1
    if argv[0] == "wait":
        wanted = list(zip(argv[1::2], argv[2::2]))
        deadline = time.monotonic() + 10
        while True:
            have = {(role, name) for role, name, _ in listing()}
            missing = [w for w in wanted if w not in have]
            if not missing:
                return 0
            if time.monotonic() > deadline:
                print("missing: " + ", ".join(f"{r}|{n}" for r, n in missing))
                for role, name in sorted(have):
                    print(f"  have {role}|{name}")
                return 1
            time.sleep(0.1)
    if argv[0] == "menu":
        # The bar's entry opens its popup; the entry in it is then chosen.
        for name in argv[1:3]:
            if not act("menu item", name):
                print(f"no menu item {name!r}")
                return 1
            time.sleep(0.3)
        return 0
    if argv[0] == "press":
        if act("push button", argv[1]):
            return 0
        print(f"no push button {argv[1]!r}")
        return 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
