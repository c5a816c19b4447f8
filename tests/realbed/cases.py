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

