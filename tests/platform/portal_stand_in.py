#!/usr/bin/env python3
"""A small settings portal for tests, on the bus of DBUS_SESSION_BUS_ADDRESS.

It answers org.freedesktop.portal.Settings.Read for "color-scheme" and "enable-animations" from
its arguments, writes each read to stdout ("read <key>") and "ready" once the name is owned. The
test changes a value with org.ulvo.StandIn.Set(group, key, uint32 value), which emits SettingChanged.

    portal_stand_in.py <color-scheme> <enable-animations: 0 or 1>
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"


def say(line):
    print(line, flush=True)


class Portal(dbus.service.Object):
    def __init__(self, bus, color_scheme, animations):
        super().__init__(bus, PATH)
        self.values = {
            ("org.freedesktop.appearance", "color-scheme"): dbus.UInt32(color_scheme),
            ("org.gnome.desktop.interface", "enable-animations"): dbus.Boolean(animations),
        }

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, group, key):
        say("read " + key)
        if (group, key) not in self.values:
            raise dbus.exceptions.DBusException("no such setting",
                                                name="org.freedesktop.portal.Error.NotFound")
        # The portal's Read wraps the value in one more variant.
        value = self.values[(group, key)]
        return type(value)(value, variant_level=1)

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, group, key, value):
        pass

    @dbus.service.method("org.ulvo.StandIn", in_signature="ssu", out_signature="")
    def Set(self, group, key, value):
        typed = dbus.Boolean(value) if key == "enable-animations" else dbus.UInt32(value)
        self.values[(group, key)] = typed
        self.SettingChanged(group, key, typed)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, int(sys.argv[1]), sys.argv[2] == "1")
    name = dbus.service.BusName(SERVICE, bus)
    say("ready")
    GLib.MainLoop().run()
    del portal, name


if __name__ == "__main__":
    main()
