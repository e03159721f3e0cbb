"""Editor windows on the simulated desktop (see platform/tests/standin_desktop.py)
and the pieces of their menus."""
from standin_desktop import EDITOR_IMAGE, desktop  # noqa: F401 (the fixture)


def editor(hwnd, menu, pid=10, **more):
    """An editor main window of process `pid`."""
    return {"hwnd": hwnd, "pid": pid, "image": EDITOR_IMAGE, "class": "Premiere Pro", "menu": menu, **more}


def item(caption, id=0, sub=None):
    entry = {"caption": caption, "id": id}
    if sub is not None:
        entry["sub"] = sub
    return entry


def nest(levels, leaf):
    """A menu bar whose first item opens `levels` nested submenus, the last
    one holding `leaf`."""
    menu = [leaf]
    for n in range(levels):
        menu = [item("level %d" % n, sub=menu)]
    return menu
