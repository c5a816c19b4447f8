"""The bed's cases, run inside it (inbed.py) one after another on one boot. Each gets a
Guest (guest.py); the radios are wlan0... on phy0..., idle and managed at its start.
Radio 0 is the first access point, the last radio the station under test."""

import os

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
