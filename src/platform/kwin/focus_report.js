// Loaded into KWin by the Vexa keyboard configurator: tells the program which window is in front
// and which windows exist, so that the keyboard's profile follows the application. It reports
// to the program's own D-Bus connection and nowhere else. KWin 5 names windows "clients", KWin 6
// "windows": the names are picked by what the workspace object has.
(function () {
    const service = "@SERVICE@";
    const path = "@PATH@";
    const iface = "@INTERFACE@";
    const ws = workspace;
    const six = typeof ws.windowActivated !== "undefined";

    function facts(w) {
        return {
            id: String(w.internalId),
            resourceClass: String(w.resourceClass || ""),
            resourceName: String(w.resourceName || ""),
            desktopFileName: String(w.desktopFileName || ""),
            pid: Number(w.pid || 0),
            caption: String(w.caption || ""),
            listed: Boolean(w.normalWindow || w.dialog) && !w.skipTaskbar && !w.specialWindow
        };
    }
    function active() {
        const w = six ? ws.activeWindow : ws.activeClient;
        callDBus(service, path, iface, "activated", w ? JSON.stringify(facts(w)) : "");
    }
    function windows() {
        const all = six ? ws.windowList() : ws.clientList();
        const list = [];
        for (let i = 0; i < all.length; ++i) {
            if (all[i].managed !== false)
                list.push(facts(all[i]));
        }
        callDBus(service, path, iface, "windows", JSON.stringify(list));
    }
    if (six) {
        ws.windowActivated.connect(active);
        ws.windowAdded.connect(windows);
        ws.windowRemoved.connect(windows);
    } else {
        ws.clientActivated.connect(active);
        ws.clientAdded.connect(windows);
        ws.clientRemoved.connect(windows);
    }
    windows();
    active();
})();
