#!/usr/bin/python3
# A small screen-reader side for the accessibility test: reads Quendle's tree
# over AT-SPI, and listens to the events a screen reader listens to while a
# command presses keys. DISPLAY and DBUS_SESSION_BUS_ADDRESS come from the
# environment.
#
#   atspi_reader.py tree
#       every object of the program's windows, one a line:
#       depth|role|name|description|states (states comma-separated)
#   atspi_reader.py watch SECONDS PATTERN [COMMAND...]
#       prints "listening" once the listeners are in place and runs COMMAND,
#       then prints every event as type|role|name|description|detail until
#       a line matches the regular expression PATTERN (exit 0) or SECONDS
#       pass (exit 1)
#   atspi_reader.py find ROLE NAME_PATTERN
#       the first object of the role whose name matches: its states and,
#       for a check box, its actions with their keys
#   atspi_reader.py do ROLE NAME_PATTERN ACTION
#       runs the object's action of that name
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

APP = "quendle"
# A list's rows are read only as far as a reader reads a screenful.
ROWS_READ = 12
EVENTS = [
    "focus:",
    "object:state-changed:focused",
    "object:state-changed:selected",
    "object:state-changed:checked",
    "object:selection-changed",
    "object:active-descendant-changed",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:announcement",
    "window:activate",
    "window:create",
]


def states(obj):
    return ",".join(sorted(Atspi.StateType(s).value_nick for s in obj.get_state_set().get_states()))


# A message's second line stays on the output's line, as \n.
def line(obj):
    text = f"{obj.get_role_name()}|{obj.get_name()}|{obj.get_description()}|{states(obj)}"
    return text.replace("\n", "\\n")


def application():
    # The program registers with the bus shortly after its window shows.
    for _ in range(100):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == APP:
                return app
        time.sleep(0.1)
    sys.exit(f"{APP} is not on the accessibility bus")


def walk(obj, depth=0):
    yield depth, obj
    count = obj.get_child_count()
    if obj.get_role_name() == "list":
        count = min(count, ROWS_READ)
    for i in range(count):
        child = obj.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find(role, pattern):
    for _, obj in walk(application()):
        if obj.get_role_name() == role and re.search(pattern, obj.get_name() or ""):
            return obj
    sys.exit(f"no {role} named like {pattern!r}")


def tree():
    for depth, obj in walk(application()):
        print(f"{depth}|{line(obj)}")


def show(obj):
    print(line(obj))
    action = obj.get_action_iface()
    if action is not None:
        for i in range(action.get_n_actions()):
            print(f"action|{action.get_action_name(i)}|{action.get_key_binding(i)}")


def do(role, pattern, name):
    obj = find(role, pattern)
    action = obj.get_action_iface()
    for i in range(action.get_n_actions() if action else 0):
        if action.get_action_name(i) == name:
            action.do_action(i)
            return
    sys.exit(f"{role} {pattern!r} has no action {name!r}")


def watch(seconds, pattern, command):
    wanted = re.compile(pattern)
    loop = GLib.MainLoop()
    seen = []

    def heard(event):
        source = event.source
        try:
            role, name, description = source.get_role_name(), source.get_name(), source.get_description()
        except GLib.Error:
            role = name = description = "?"
        text = f"{event.type}|{role}|{name}|{description}|{event.detail1}".replace("\n", "\\n")
        if isinstance(event.any_data, str):
            text += f"|{event.any_data}"
        print(text, flush=True)
        if wanted.search(text):
            seen.append(text)
            loop.quit()

    listener = Atspi.EventListener.new(heard)
    for kind in EVENTS:
        listener.register(kind)
    # The program hears of new listeners over the bus: a moment for that
    # before anything is pressed (a sanitizer build on a busy machine is
    # slow to).
    def start():
        print("listening", flush=True)
        if command:
            subprocess.Popen(command)
        return False

    GLib.timeout_add(1000, start)
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    for kind in EVENTS:
        listener.deregister(kind)
    return 0 if seen else 1


def main(args):
    if args[0] == "tree":
        tree()
    elif args[0] == "find":
        show(find(args[1], args[2]))
    elif args[0] == "do":
        do(args[1], args[2], args[3])
    elif args[0] == "watch":
        return watch(float(args[1]), args[2], args[3:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
