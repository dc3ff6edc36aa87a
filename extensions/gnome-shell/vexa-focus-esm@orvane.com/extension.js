// Tells the Vexa keyboard configurator which application's window has the focus (GNOME Shell 45
// and later, whose extensions are ES modules). On the session bus it owns
// com.orvane.VexaConfig.Focus, answers GetFocus() and signals FocusChanged with the focused
// window's application names as JSON ("" when no window has the focus). It exposes nothing else:
// no titles, no contents, no other windows.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';

import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const BUS_NAME = 'com.orvane.VexaConfig.Focus';
const OBJECT_PATH = '/com/orvane/VexaConfig/Focus';
const INTERFACE = `<node>
  <interface name="com.orvane.VexaConfig.Focus">
    <method name="GetFocus"><arg type="s" direction="out" name="window"/></method>
    <signal name="FocusChanged"><arg type="s" name="window"/></signal>
  </interface>
</node>`;

function describe(window) {
    if (!window)
        return '';
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    const type = window.get_window_type();
    return JSON.stringify({
        wmClass: window.get_wm_class() || '',
        wmClassInstance: window.get_wm_class_instance() || '',
        gtkApplicationId: window.get_gtk_application_id() || '',
        app: app ? app.get_id() || '' : '',
        pid: window.get_pid(),
        wayland: window.get_client_type() === Meta.WindowClientType.WAYLAND,
        listed: !window.is_skip_taskbar() &&
            (type === Meta.WindowType.NORMAL || type === Meta.WindowType.DIALOG || type === Meta.WindowType.MODAL_DIALOG),
    });
}

export default class FocusReporterExtension extends Extension {
    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME, Gio.BusNameOwnerFlags.NONE, null, null);
        this._focus = global.display.connect('notify::focus-window', () => {
            this._object.emit_signal('FocusChanged', new GLib.Variant('(s)', [this.GetFocus()]));
        });
    }

    disable() {
        global.display.disconnect(this._focus);
        Gio.bus_unown_name(this._name);
        this._object.unexport();
        this._object = null;
    }

    GetFocus() {
        return describe(global.display.focus_window);
    }
}
