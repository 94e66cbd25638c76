#!/usr/bin/python3
# Prints what a screen reader is told as it is told: for each event of the kinds a screen reader speaks from (an
# object shown or hidden, a name changed), one line: event type, detail, role of the object, its name. Prints
# "ready" once it listens. Runs until it is ended.
import pyatspi


def told(event):
    try:
        role = event.source.getRoleName()
        name = (event.source.name or "").replace("\n", " ")
    except Exception:  # the object went away before it could be read: a screen reader hears nothing either
        return
    print("%s\t%d\t%s\t%s" % (event.type, event.detail1, role, name), flush=True)


pyatspi.Registry.registerEventListener(told, "object:state-changed:showing", "object:property-change:accessible-name")
print("ready", flush=True)
pyatspi.Registry.start()
