#!/usr/bin/env python3
"""A small GeoClue2 service for tests, on the bus of DBUS_SYSTEM_BUS_ADDRESS.

It answers like the real service: one client per peer (GetClient gives the same path again), Start
replies at once and the position follows as LocationUpdated on a later turn, Stop ends the stream.
Each call is written to stdout as one line ("start", "stop", "set DesktopId ulvo", ...), and
"ready" once the name is owned. The test moves the device with org.ulvo.StandIn.Move(lat, lon) on
the manager.

    geoclue_stand_in.py <latitude> <longitude>
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.GeoClue2"
MANAGER_IFACE = SERVICE + ".Manager"
CLIENT_IFACE = SERVICE + ".Client"
LOCATION_IFACE = SERVICE + ".Location"
PROPS = dbus.PROPERTIES_IFACE
ACCURACY_EXACT = 8


def say(line):
    print(line, flush=True)


class Properties(dbus.service.Object):
    """An object whose properties are a dict per interface; writable names may be set."""

    def __init__(self, bus, path, iface, props, writable=()):
        super().__init__(bus, path)
        self.iface = iface
        self.props = props
        self.writable = set(writable)

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, iface, name):
        if iface != self.iface or name not in self.props:
            raise dbus.exceptions.DBusException("no property " + name,
                                                name="org.freedesktop.DBus.Error.UnknownProperty")
        return self.props[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, iface):
        return dict(self.props) if iface == self.iface else {}

    @dbus.service.method(PROPS, in_signature="ssv")
    def Set(self, iface, name, value):
        if iface != self.iface or name not in self.writable:
            raise dbus.exceptions.DBusException("read-only " + name,
                                                name="org.freedesktop.DBus.Error.PropertyReadOnly")
        self.props[name] = value
        say("set %s %s" % (name, value))


class Location(Properties):
    def __init__(self, bus, path, latitude, longitude):
        super().__init__(bus, path, LOCATION_IFACE, {
            "Latitude": dbus.Double(latitude),
            "Longitude": dbus.Double(longitude),
            "Accuracy": dbus.Double(10.0),
            "Altitude": dbus.Double(-1.7976931348623157e308),
            "Speed": dbus.Double(-1.0),
            "Heading": dbus.Double(-1.0),
            "Description": dbus.String(""),
            "Timestamp": dbus.Struct((dbus.UInt64(1700000000), dbus.UInt64(0)), signature="tt"),
        })


class Client(Properties):
    def __init__(self, bus, path, latitude, longitude):
        super().__init__(bus, path, CLIENT_IFACE, {
            "Location": dbus.ObjectPath("/"),
            "DistanceThreshold": dbus.UInt32(0),
            "TimeThreshold": dbus.UInt32(0),
            "DesktopId": dbus.String(""),
            "RequestedAccuracyLevel": dbus.UInt32(0),
            "Active": dbus.Boolean(False),
        }, writable=("DistanceThreshold", "TimeThreshold", "DesktopId", "RequestedAccuracyLevel"))
        self.bus = bus
        self.path = path
        self.point = (latitude, longitude)
        self.fixes = 0

    @dbus.service.method(CLIENT_IFACE)
    def Start(self):
        say("start")
        if not self.props["Active"]:
            self.props["Active"] = dbus.Boolean(True)
            GLib.idle_add(self.fix)

    @dbus.service.method(CLIENT_IFACE)
    def Stop(self):
        say("stop")
        self.props["Active"] = dbus.Boolean(False)

    @dbus.service.signal(CLIENT_IFACE, signature="oo")
    def LocationUpdated(self, old, new):
        pass

    def fix(self):
        if not self.props["Active"]:
            return False
        self.fixes += 1
        path = "%s/Location/%d" % (self.path, self.fixes)
        Location(self.bus, path, *self.point)
        old = self.props["Location"]
        self.props["Location"] = dbus.ObjectPath(path)
        self.LocationUpdated(old, dbus.ObjectPath(path))
        say("location %s" % path)
        return False


class Manager(Properties):
    def __init__(self, bus, latitude, longitude):
        super().__init__(bus, "/org/freedesktop/GeoClue2/Manager", MANAGER_IFACE, {
            "InUse": dbus.Boolean(False),
            "AvailableAccuracyLevel": dbus.UInt32(ACCURACY_EXACT),
        })
        self.bus = bus
        self.point = (latitude, longitude)
        self.clients = {}

    @dbus.service.method(MANAGER_IFACE, out_signature="o", sender_keyword="sender")
    def GetClient(self, sender=None):
        if sender not in self.clients:
            path = "/org/freedesktop/GeoClue2/Client/%d" % (len(self.clients) + 1)
            self.clients[sender] = Client(self.bus, path, *self.point)
        say("client %s" % self.clients[sender].path)
        return dbus.ObjectPath(self.clients[sender].path)

    # The test's own call: the device moves, and every started client hears of it.
    @dbus.service.method("org.ulvo.StandIn", in_signature="dd")
    def Move(self, latitude, longitude):
        say("move %f %f" % (latitude, longitude))
        self.point = (latitude, longitude)
        for client in self.clients.values():
            client.point = self.point
            if client.props["Active"]:
                GLib.idle_add(client.fix)


def main():
    latitude, longitude = float(sys.argv[1]), float(sys.argv[2])
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    Manager(bus, latitude, longitude)
    name = dbus.service.BusName(SERVICE, bus)
    say("ready")
    loop = GLib.MainLoop()
    # The bus going away (the test's daemon ends) ends the service.
    bus.call_on_disconnection(lambda _: loop.quit())
    loop.run()
    del name


if __name__ == "__main__":
    main()
