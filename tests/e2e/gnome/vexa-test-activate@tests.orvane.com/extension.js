// For the scenario tests only: on the session bus, com.orvane.VexaConfig.Test.Activate(wmClass)
// brings the first window of that application to the front as a click on it would, and Windows()
// lists the applications that have windows. GNOME Shell lets no other program do either.
// ActivateTimed(wmClass) activates as Activate does and answers the moment it did, on the
// monotonic clock in microseconds (-1: no such window), for the benchmark to time from it.
'use strict';

const { Gio, GLib } = imports.gi;
const Main = imports.ui.main;

const INTERFACE = `<node>
  <interface name="com.orvane.VexaConfig.Test">
    <method name="Activate"><arg type="s" direction="in" name="wmClass"/><arg type="b" direction="out" name="done"/></method>
    <method name="ActivateTimed"><arg type="s" direction="in" name="wmClass"/><arg type="x" direction="out" name="activatedAt"/></method>
    <method name="Windows"><arg type="as" direction="out" name="wmClasses"/></method>
  </interface>
</node>`;

function windowOf(wmClass) {
    for (const actor of global.get_window_actors()) {
        const window = actor.get_meta_window();
        if (window.get_wm_class() === wmClass)
            return window;
    }
    return null;
}

class Activator {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, '/com/orvane/VexaConfig/Test');
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, 'com.orvane.VexaConfig.Test',
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        Gio.bus_unown_name(this._name);
        this._object.unexport();
    }

    Activate(wmClass) {
        const window = windowOf(wmClass);
        if (window)
            Main.activateWindow(window);
        return window !== null;
    }

    ActivateTimed(wmClass) {
        const window = windowOf(wmClass);
        if (!window)
            return -1;
        const at = GLib.get_monotonic_time();
        Main.activateWindow(window);
        return at;
    }

    Windows() {
        return global.get_window_actors().map(actor => actor.get_meta_window().get_wm_class() || '');
    }
}

function init() {
    return new Activator();
}
