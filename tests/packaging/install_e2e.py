#!/usr/bin/env python3
"""The suite installed as a desktop program, into a throw-away prefix.

`cmake --install BUILD --prefix TMP`, then:
  - every program the build made is in bin/ and answers --help (exit code 0, a usage text);
  - the desktop entries of the monitor (and of the firmware utility when it was built) and
    the monitor's autostart entry name the installed program (Exec=) and start it in the
    installed data folder (Path=), which holds the language files under res/; their icons
    are PNGs of the right size in the hicolor theme; desktop-file-validate, when
    installed, finds nothing wrong; into a prefix with a blank and a "$", Exec= quotes
    the program's path as the entry format asks;
  - the GTK backend's module is installed where the installed programs look for it: the
    monitor asked for GTK without a display loads it (GTK, not the loader, then reports
    that there is no display);
  - the installed monitor, started as its entry starts it, runs a script headless and is
    translated by the installed language file (here switched to German); started from
    another folder it shows its built-in texts.

Exit codes: 0 passed, 1 failed.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

SCRIPT_DE = """clock test
wait 12000
expect tray 1
expect tray-tip "WLAN-Monitor"
tray double-click
expect dialog "Solvane QX300 USB-Adapter-Programm"
key escape
expect no-dialog
tray right-click
menu choose "Exit"
"""

SCRIPT_BUILT_IN = """clock test
wait 12000
expect tray 1
expect tray-tip "Wireless LAN Monitor"
tray right-click
menu choose "Exit"
"""

PROGRAMS = ("skyglass", "flashwise", "setup", "wlansim", "skyreg", "skyglass-history")
ENTRIES = {"skyglass": "skyglass", "flashwise": "flashwise"}


class Failure(Exception):
    pass


def check(cond, message):
    if not cond:
        raise Failure(message)


def read_entry(path):
    check(os.path.isfile(path), f"missing {path}")
    keys = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    check(lines and lines[0] == "[Desktop Entry]", f"{path}: no [Desktop Entry] group first")
    for line in lines[1:]:
        if line.startswith("#") or not line.strip():
            continue
        check("=" in line, f"{path}: bad line {line!r}")
        key, value = line.split("=", 1)
        keys[key] = value
    return keys


def exec_program(value):
    """The program of an Exec= value: the value's escapes undone (\\s, \\\\ ...), then the
    first argument of the command line, quoted or not."""
    text = value.replace("\\\\", "\x00").replace("\\s", " ").replace("\x00", "\\")
    if not text.startswith('"'):
        return text.split()[0]
    out, i = [], 1
    while i < len(text) and text[i] != '"':
        if text[i] == "\\" and i + 1 < len(text):
            i += 1
        out.append(text[i])
        i += 1
    return "".join(out)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def run(argv, cwd, timeout=120, env=None):
    return subprocess.run(argv, cwd=cwd, capture_output=True, text=True, timeout=timeout,
                          env=env)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--build", required=True)
    a = p.parse_args()
    build = os.path.abspath(a.build)
    built = [name for name in PROGRAMS if os.path.isfile(os.path.join(build, "bin", name))]
    tmp = tempfile.mkdtemp(prefix="skyglass-install-")
    prefix = os.path.join(tmp, "prefix")
    try:
        r = run(["cmake", "--install", build, "--prefix", prefix], cwd=tmp)
        check(r.returncode == 0, f"cmake --install failed:\n{r.stdout}{r.stderr}")
        print(f"installed into {prefix}", flush=True)

        # Programs and --help.
        env = dict(os.environ)
        env["SKYGLASS_STATE_ROOT"] = os.path.join(tmp, "state")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        for name in built:
            path = os.path.join(prefix, "bin", name)
            check(os.access(path, os.X_OK), f"bin/{name} is not installed")
            r = run([path, "--help"], cwd=tmp, timeout=60, env=env)
            check(r.returncode == 0, f"{name} --help: exit code {r.returncode}\n{r.stderr}")
            check(r.stdout.strip() or r.stderr.strip(), f"{name} --help printed nothing")
            print(f"bin/{name} --help: exit code 0", flush=True)

        # The GTK backend's module, found by the installed program.
        if "skyglass" in built and os.path.isfile(
                os.path.join(build, "bin", "libskyglass-backend-gtk.so")):
            modules = [os.path.join(root, f) for root, _, files in os.walk(prefix)
                       for f in files if f == "libskyglass-backend-gtk.so"]
            check(len(modules) == 1 and os.path.basename(os.path.dirname(modules[0])) ==
                  "skyglass", f"the GTK module is not installed once in a skyglass folder: {modules}")
            r = run([os.path.join(prefix, "bin", "skyglass"), "--backend=gtk",
                     f"--state-root={os.path.join(tmp, 'state-gtk')}"], cwd=tmp, timeout=60,
                    env=env)
            check(r.returncode != 0 and "cannot load its module" not in r.stderr and
                  "cannot open the display" in r.stderr,
                  f"the installed monitor did not load its GTK module:\n{r.stderr[-2000:]}")
            print(f"{os.path.relpath(modules[0], prefix)}: loaded by bin/skyglass", flush=True)

        # The entries and icons.
        data = os.path.join(prefix, "share", "skyglass")
        check(os.path.isfile(os.path.join(data, "res", "Wlan.ini")), "res/Wlan.ini missing")
        for ico in ("tray_ok_165.ico", "tray_weak_164.ico", "tray_notok_166.ico"):
            check(os.path.isfile(os.path.join(data, "res", ico)), f"res/{ico} missing")
        entries = [os.path.join(prefix, "share", "applications", f"{n}.desktop")
                   for n in ENTRIES if n in built]
        entries.append(os.path.join(prefix, "etc", "xdg", "autostart", "skyglass.desktop"))
        for entry in entries:
            keys = read_entry(entry)
            program = os.path.basename(keys.get("Exec", "").split()[0]) if keys.get("Exec") else ""
            check(keys.get("Type") == "Application", f"{entry}: Type")
            # Started with the session, the monitor says when the link comes and goes.
            options = " --notifications" if os.sep + "autostart" + os.sep in entry else ""
            check(keys.get("Exec") == os.path.join(prefix, "bin", program) + options and
                  program in built, f"{entry}: Exec={keys.get('Exec')}")
            check(keys.get("Path") == data, f"{entry}: Path={keys.get('Path')}, expected {data}")
            icon = keys.get("Icon")
            check(icon == program, f"{entry}: Icon={icon}")
            sizes = []
            for size in (16, 22, 24, 32, 48, 64, 128, 256):
                png = os.path.join(prefix, "share", "icons", "hicolor", f"{size}x{size}", "apps",
                                   f"{icon}.png")
                check(png_size(png) == (size, size), f"{png} is not {size}x{size}")
                sizes.append(size)
            if shutil.which("desktop-file-validate"):
                r = run(["desktop-file-validate", entry], cwd=tmp)
                check(r.returncode == 0 and not r.stdout.strip(),
                      f"desktop-file-validate {entry}:\n{r.stdout}{r.stderr}")
            print(f"{os.path.relpath(entry, prefix)}: Exec, Path, icon {icon} at {sizes}",
                  flush=True)
        if "flashwise" not in built:
            check(not os.path.exists(os.path.join(prefix, "share", "applications",
                                                  "flashwise.desktop")),
                  "an entry for a firmware utility that was not built")

        # A prefix with a blank and a dollar: Exec= quotes the program's path.
        odd = os.path.join(tmp, "with blank $HOME")
        r = run(["cmake", "--install", build, "--prefix", odd], cwd=tmp)
        check(r.returncode == 0, f"cmake --install into {odd!r} failed:\n{r.stderr}")
        entry = os.path.join(odd, "share", "applications", "skyglass.desktop")
        keys = read_entry(entry)
        check(exec_program(keys["Exec"]) == os.path.join(odd, "bin", "skyglass"),
              f"Exec={keys['Exec']} does not name {odd}/bin/skyglass")
        check(keys.get("Path") == os.path.join(odd, "share", "skyglass"), f"Path={keys.get('Path')}")
        if shutil.which("desktop-file-validate"):
            r = run(["desktop-file-validate", entry], cwd=tmp)
            check(r.returncode == 0 and not r.stdout.strip(), f"{entry}:\n{r.stdout}")
        print(f"prefix {odd!r}: Exec={keys['Exec']}", flush=True)

        # The monitor as its entry starts it: translated by the installed language file.
        monitor = read_entry(entries[0])
        ini = os.path.join(data, "res", "Wlan.ini")
        with open(ini, encoding="latin-1") as f:
            text = f.read()
        text = re.sub(r"Language-1=English\s*\nLanguage-2=Deutsch",
                      "Language-1=Deutsch\nLanguage-2=English", text)
        check("Language-1=Deutsch" in text, "could not switch the installed language file")
        with open(ini, "w", encoding="latin-1") as f:
            f.write(text)
        for name, script, cwd in (("the installed data folder", SCRIPT_DE, monitor["Path"]),
                                  ("another folder", SCRIPT_BUILT_IN, tmp)):
            path = os.path.join(tmp, "run.script")
            with open(path, "w") as f:
                f.write(script)
            r = run([monitor["Exec"], "--backend=headless", "--console",
                     f"--state-root={os.path.join(tmp, 'state-' + str(len(name)))}",
                     f"--script={path}"], cwd=cwd, env=env)
            check(r.returncode == 0,
                  f"the monitor started in {name} failed (exit code {r.returncode}):\n"
                  f"{r.stdout[-3000:]}{r.stderr[-3000:]}")
            print(f"monitor started in {name}: its script passed", flush=True)
    except Failure as e:
        print(f"FAILED: {e}", flush=True)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASSED", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
