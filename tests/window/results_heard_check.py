#!/usr/bin/env python3
"""A search in the real window as a screen reader hears it: a listener on the accessibility bus
(AT-SPI) records every change of a name, reading the object's name and description when the event
arrives, while the window loads three example structures, reads the example site and searches
them all. Each row's status cell must be heard once, with its result, in the order of the results;
"wird getestet" gives way too soon to be heard. Run inside a session bus of its own
(dbus-run-session), which starts the accessibility bus on the first request:
    results_heard_check.py DRIVER EXAMPLES"""
import os
import shutil
import subprocess
import sys
import tempfile

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

STRUCTURES = ["dreieck.stf", "kreis.stf", "stern.stf"]
EXPECTED = ["enthalten", "nicht enthalten", "enthalten"]


def main(driver, examples):
    Atspi.init()
    heard = []

    def on_name(event):
        try:
            source = event.source
            heard.append((source.get_role(), source.get_name(), source.get_description(), event.any_data))
        except GLib.Error as error:
            heard.append((None, "?", str(error)))

    listener = Atspi.EventListener.new(on_name)
    listener.register("object:property-change:accessible-name")
    with tempfile.TemporaryDirectory() as folder:
        site = os.path.join(folder, "beispiele")
        shutil.copytree(examples, site)
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        environment.pop("QT_QPA_PLATFORM", None)  # the bridge needs a real display server
        window = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", driver]
                                  + STRUCTURES, cwd=site, env=environment)
        loop = GLib.MainLoop()

        def ended():
            if window.poll() is None:
                return True
            loop.quit()
            return False

        GLib.timeout_add(50, ended)
        loop.run()
    if window.returncode != 0:
        print(f"the window ended with {window.returncode}")
        return 1
    cells = [(name, description) for role, name, description, *_ in heard
             if role == Atspi.Role.TABLE_CELL]
    names = [name for name, _ in cells]
    if names != EXPECTED:
        print("heard:", names, "\nexpected:", EXPECTED, "\nall events:", heard)
        return 1
    # A contained structure's cell tells the page of each vertex.
    if not cells[0][1].startswith("0 \u2192 ") or cells[1][1] != "":
        print("descriptions heard:", cells)
        return 1
    print(f"{len(cells)} status changes heard in order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
