"""The bed's cases, run inside it (inbed.py) one after another on one boot. Each gets a
Guest (guest.py); the radios are wlan0... on phy0..., idle and managed at its start.
Radio 0 is the first access point, the last radio the station under test."""

import os
import socket
import threading

from guest import Failure


def station(g):
    return g.radios - 1


def require(cond, message):
    if not cond:
        raise Failure(message)


# ---- the bed itself


def case_smoke(g):
    """Radios visible, hostapd up, a station connects with iw (open and WEP)."""
    phys = sorted(os.listdir("/sys/class/ieee80211"))
    require(len(phys) == g.radios, f"{g.radios} radios expected, the kernel has {phys}")
    sta = f"wlan{station(g)}"
    g.up("wlan0")
    g.up("wlan1")
    g.hostapd("wlan0", "bed-open", 1)
    g.hostapd("wlan1", "bed-wep", 11, wep_key="abcde")
    g.up(sta)
    link = g.connect(sta, "bed-open")
    with open("/proc/uptime") as f:
        print(f"bed: a station linked {float(f.read().split()[0]):.1f} s after boot", flush=True)
    require(link["bssid"] == "02:00:00:00:00:00", f"BSSID of radio 0 expected: {link}")
    require(link.get("freq") == "2412", f"channel 1 (2412 MHz) expected: {link}")
    g.iw("dev", sta, "disconnect")
    link = g.connect(sta, "bed-wep", key="abcde")
    require(link.get("freq") == "2462", f"channel 11 (2462 MHz) expected: {link}")
    info = g.run("ethtool", "-i", sta)
    require("driver: mac80211_hwsim" in info, f"ethtool -i: {info}")


def case_medium(g):
    """The medium sets the level a station hears, and takes the access point off the air."""
    sta = station(g)
    m = g.medium()
    g.up("wlan0")
    g.hostapd("wlan0", "bed-open", 6)
    g.up(f"wlan{sta}")
    g.connect(f"wlan{sta}", "bed-open")

    def signal():
        value = g.link(f"wlan{sta}").get("signal", "")
        return int(value.split()[0]) if value else None

    for level in (-40, -75, -90):
        m.set(0, sta, level)
        g.wait_until(f"signal {level} dBm at the station",
                     lambda: signal() is not None and abs(signal() - level) <= 3)
    m.set(0, "*", "off")
    m.set("*", 0, "off")
    g.wait_until("the link lost with the access point off the air",
                 lambda: g.link(f"wlan{sta}") == {}, limit=40)



# ---- the tray monitor on a real link

OK, WEAK, NOT_OK = "icon=165", "icon=164", "icon=166"
# The driver's scale: clamp(-100..-40 dBm) to 0..100; the icon is weak from 12 to 24.
LEVEL_OK, LEVEL_WEAK, LEVEL_NOT_OK = -50, -90, -97


def tray_line(icon):
    return lambda line: "tray " in line and icon in line


def case_icon(g):
    """The icon follows the link: ok, weak and not ok as the signal falls, not ok when the
    access point goes off the air, and it goes with the interface."""
    sta = station(g)
    iface = f"wlan{sta}"
    m = g.medium(signal=LEVEL_OK)
    g.up("wlan0")
    g.hostapd("wlan0", "bed-icon", 6)
    g.up(iface)
    g.connect(iface, "bed-icon")
    mon = g.monitor(iface)
    mon.wait_for(lambda line: "tray add id=1" in line and OK in line)
    for level, icon in ((LEVEL_WEAK, WEAK), (LEVEL_NOT_OK, NOT_OK), (LEVEL_OK, OK)):
        m.set(0, sta, level)
        mon.wait_for(tray_line(icon))
    m.set(0, "*", "off")
    m.set("*", 0, "off")
    mon.wait_for(tray_line(NOT_OK), limit=40)
    require(g.link(iface) == {}, "the station still reports a link")
    g.iw("dev", iface, "del")
    mon.wait_for("tray delete id=1")
    require(mon.proc.poll() is None, "the monitor ended with its adapter gone")
    g.iw("phy", f"phy{sta}", "interface", "add", iface, "type", "managed")




def case_icon_back(g):
    """The interface removed and added again: the icon goes and comes back."""
    sta = station(g)
    iface = f"wlan{sta}"
    g.up("wlan0")
    g.hostapd("wlan0", "bed-back", 3)
    g.up(iface)
    g.connect(iface, "bed-back")
    mon = g.monitor(iface)
    mon.wait_for(tray_line(OK))
    g.iw("dev", iface, "del")
    mon.wait_for("tray delete id=1")
    g.iw("phy", f"phy{sta}", "interface", "add", iface, "type", "managed")
    g.up(iface)
    g.connect(iface, "bed-back")
    mon.wait_for(lambda line: "tray add" in line and OK in line)


# ---- the pages show the real adapter


def dialog_fields(lines):
    """{id: text} of the controls in the last `print dialog` output among lines."""
    fields = {}
    for line in lines:
        line = line.strip()
        if line.startswith("[") and "] " in line:
            ident, rest = line[1:].split("] ", 1)
            kind_text = rest.split('"')
            if len(kind_text) >= 2:
                fields.setdefault(ident, []).append(kind_text[1])
    return fields


def station_counters(g, iface):
    out = g.iw("dev", iface, "station", "dump")
    counters = {}
    for line in out.splitlines():
        if ":" in line:
            k, v = line.strip().split(":", 1)
            counters[k.strip()] = v.strip()
    return int(counters["tx packets"]), int(counters["rx packets"])


def send_data(iface, to):
    """A unicast data frame to the access point (the tx bitrate is that of data)."""
    with socket.socket(socket.AF_PACKET, socket.SOCK_RAW) as s:
        s.bind((iface, 0))
        with open(f"/sys/class/net/{iface}/address") as f:
            own = bytes.fromhex(f.read().strip().replace(":", ""))
        s.send(bytes.fromhex(to.replace(":", "")) + own + b"\x88\xb5" + b"bed" * 20)
    return False


def closed(c):
    require(c.close(), f"the monitor ended during the case (code {c.p.proc.returncode})")


def open_page(c, tab):
    """The dialog opened from the tray icon, on page tab (0 Status ... 4 About)."""
    c.until("expect tray 1")
    c.run("tray double-click")
    c.until('expect dialog "Solvane QX300 USB Adapter Utility"')
    if tab:
        c.run(f"pick 1003 {tab}")
        c.until(f"expect selection 1003 {tab}")


def case_status(g):
    """The Status page shows the real SSID, BSSID, channel, rate and counters."""
    sta = station(g)
    iface = f"wlan{sta}"
    g.up("wlan0")
    g.hostapd("wlan0", "bed-status", 9)
    g.up(iface)
    g.iw("dev", iface, "set", "bitrates", "legacy-2.4", "11")
    g.connect(iface, "bed-status")
    g.wait_until("11 Mbit/s in use", lambda: send_data(iface, "02:00:00:00:00:00") or
                 g.link(iface).get("tx bitrate", "").startswith("11.0"))
    c = g.console(iface)
    open_page(c, 0)
    for check in ('expect text 1003 "bed-status : 02-00-00-00-00-00"',
                  'expect text 1094 "Infrastructure"', 'expect text 1095 "9"',
                  'expect text 1083 "11 Mbps"', 'expect text 1101 "Disable"'):
        c.until(check)
    tx0, rx0 = station_counters(g, iface)
    c.run("idle")
    answer, _ = c.run("print dialog")
    tx1, rx1 = station_counters(g, iface)
    f = dialog_fields(answer)
    sent, received = int(f["1087"][-1]), int(f["1088"][-1])
    # The page shows the last poll's reading: at most a poll (2 s) old.
    require(sent <= tx1 and received <= rx1 and sent > 0 and received > 0,
            f"Data Transmitted {sent}, Received {received}: not the station's tx and rx "
            f"packets (now {tx1}, {rx1})")
    require(tx0 - sent <= 2 and rx0 - received <= 40,
            f"Data Transmitted {sent}, Received {received} lag the station's {tx0}, {rx0}")
    closed(c)


def case_about(g):
    """The About page: the device's driver, version, MAC address and the country's domain."""
    sta = station(g)
    iface = f"wlan{sta}"
    g.run("iw", "reg", "set", "DE")
    g.wait_until("the kernel's country DE", lambda: "country DE" in g.iw("reg", "get"))
    info = g.run("ethtool", "-i", iface)
    version = [l.split(":", 1)[1].strip() for l in info.splitlines()
               if l.startswith("version:")][0]
    parts = (version.split("-")[0].split(".") + ["0"] * 4)[:4]
    with open(f"/sys/class/net/{iface}/address") as fh:
        mac = fh.read().strip().upper().replace(":", "-")
    g.up(iface)
    try:
        c = g.console(iface)
        open_page(c, 4)
        for check in ('expect text 1070 "mac80211_hwsim"',
                      f'expect text 1066 "{".".join(parts)}"',
                      f'expect text 1072 "{mac}"', 'expect text 1071 "ETSI"'):
            c.until(check)
        c.run("print dialog")
        closed(c)
    finally:
        g.run("iw", "reg", "set", "00", check=False)


def case_flashwise(g):
    """The firmware utility refuses the real adapter: it never flashes one."""
    sta = station(g)
    g.up(f"wlan{sta}")
    fw = g.program("flashwise", "--backend=headless", "--console", "--driver=nl80211",
                   f"--interface=wlan{sta}", "--state-root=" + g.state_root("flashwise"))
    fw.wait_for('"No wireless adapter detected. Plug in the adapter that must be upgraded"')
    fw.finish(20)


# ---- the site survey and the sets


def erase(n):
    return "key end\n" + "key back\n" * n


def case_survey(g):
    """The Site Survey lists the two access points, strongest first; a double-click on a
    row joins that network."""
    sta = station(g)
    iface = f"wlan{sta}"
    m = g.medium()
    m.set(0, sta, -50)
    m.set(1, sta, -70)
    g.up("wlan0")
    g.hostapd("wlan0", "bed-open", 1)
    g.up("wlan1")
    g.hostapd("wlan1", "bed-wep", 11, wep_key="6162636465")
    g.up(iface)
    c = g.console(iface)
    open_page(c, 3)
    c.run("click 1034")
    c.until("expect items 1033 2")
    for check in ('expect cell 1033 0 0 "bed-open"', 'expect cell 1033 0 1 "02-00-00-00-00-00"',
                  'expect cell 1033 0 2 "1"', 'expect cell 1033 1 0 "bed-wep"',
                  'expect cell 1033 1 1 "02-00-00-00-01-00"', 'expect cell 1033 1 2 "11"'):
        c.run(check)
    c.run("print dialog")
    require(g.link(iface) == {}, "the station was linked before the double-click")
    c.run("double-click-row 1033 0")
    g.wait_until("the station joined bed-open", lambda: g.link(iface).get("SSID") == "bed-open")
    closed(c)


def erase(c, target, n):
    c.run(f"focus {target}")
    c.run("key end")
    for _ in range(n):
        c.run("key back")


def case_apply_wep(g):
    """Apply of a new network name and of a WEP key joins the WEP network."""
    sta = station(g)
    iface = f"wlan{sta}"
    g.up("wlan0")
    g.hostapd("wlan0", "bed-open", 1)
    g.up("wlan1")
    g.hostapd("wlan1", "bed-wep", 11, wep_key="6162636465")
    g.up(iface)
    g.connect(iface, "bed-open")
    c = g.console(iface)
    open_page(c, 1)
    c.until('expect text 1100 "bed-open"')
    erase(c, 1100, len("bed-open"))
    c.run('type 1100 "bed-wep"')
    c.run("pick 1003 2")
    c.until("expect selection 1003 2")
    c.run("click 1099")
    erase(c, 1035, 10)
    c.run('type 1035 "6162636465"')
    c.run('click "Apply"')
    g.wait_until("the station joined bed-wep", lambda: g.link(iface).get("SSID") == "bed-wep")
    c.until("expect tray-icon 165")
    closed(c)


def case_thresholds(g):
    """Fragmentation and RTS thresholds applied on the Configuration page, read with iw."""
    sta = station(g)
    iface = f"wlan{sta}"
    g.up("wlan0")
    g.hostapd("wlan0", "bed-open", 1)
    g.up(iface)
    g.connect(iface, "bed-open")
    c = g.console(iface)
    open_page(c, 1)
    c.run("drag 1052 1000")
    c.run("release 1052")
    c.run("drag 1053 500")
    c.run("release 1053")
    c.run('click "Apply"')
    try:
        g.wait_until("thresholds 1000 and 500 on the wiphy", lambda: (
            lambda info: "Fragmentation threshold: 1000" in info and
            "RTS threshold: 500" in info)(g.iw("phy", f"phy{sta}", "info")))
        closed(c)
    finally:
        g.iw("phy", f"phy{sta}", "set", "frag", "off")
        g.iw("phy", f"phy{sta}", "set", "rts", "off")


def case_adhoc(g):
    """Ad hoc chosen on the Configuration page joins the IBSS another radio runs."""
    sta = station(g)
    iface = f"wlan{sta}"
    g.run("iw", "dev", "wlan1", "set", "type", "ibss")
    g.up("wlan1")
    g.iw("dev", "wlan1", "ibss", "join", "bed-adhoc", "2422")
    g.up(iface)
    c = g.console(iface)
    open_page(c, 1)
    c.run('pick 1095 "802.11 Ad-Hoc"')
    erase(c, 1100, 32)
    c.run('type 1100 "bed-adhoc"')
    c.run('pick 1098 "3"')
    c.run('click "Apply"')
    g.wait_until("joined the IBSS", lambda: "Joined IBSS" in g.iw("dev", iface, "link"))
    info = g.iw("dev", iface, "info")
    require("type IBSS" in info and "channel 3 " in info, f"not in the IBSS on 3: {info}")
    c.until("expect tray-icon 165")
    closed(c)


def case_unprivileged(g):
    """A user without CAP_NET_ADMIN reads everything and gets the failure on a set."""
    sta = station(g)
    iface = f"wlan{sta}"
    g.up("wlan0")
    g.hostapd("wlan0", "bed-open", 6)
    g.up(iface)
    g.connect(iface, "bed-open")
    c = g.console(iface, user="nobody")
    c.until("expect tray-icon 165")
    open_page(c, 0)
    c.until('expect text 1003 "bed-open : 02-00-00-00-00-00"')
    c.until('expect text 1095 "6"')
    c.run("pick 1003 1")
    c.until('expect text 1100 "bed-open"')
    erase(c, 1100, len("bed-open"))
    c.run('type 1100 "bed-other"')
    c.run('click "Apply"')
    c.until('expect message-box "Failed to set device configuration"')
    require(g.link(iface).get("SSID") == "bed-open", "the unprivileged set changed the link")
    closed(c)


# ---- the harness itself


def case_hang(g):
    """Never ends: only the host's time limit stops this bed (harness_test.py)."""
    g.start(["sleep", "100000"], "sleeper")
    threading.Event().wait()


