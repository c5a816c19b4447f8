#!/usr/bin/env python3
"""The Debian package of the suite, made with CPack from a build and unpacked.

cpack -G DEB (gzip, to keep the test quick), then dpkg-deb: the control fields (name,
version, architecture, the shared libraries' packages as dependencies), the conffiles
(the autostart entry), and the file list: the programs the build made in /usr/bin, the
language files in /usr/share/skyglass/res, the desktop entries and hicolor icons, the
autostart entry in /etc/xdg/autostart, nothing else outside /usr, no path of the build.
The unpacked entries start /usr/bin/skyglass in /usr/share/skyglass.

Exit codes: 0 passed, 1 failed, 77 skipped (no dpkg-deb: not a Debian system).
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = ("skyglass", "flashwise", "setup", "wlansim", "skyreg", "skyglass-history")


class Failure(Exception):
    pass


def check(cond, message):
    if not cond:
        raise Failure(message)


def run(argv, cwd=None, timeout=300):
    r = subprocess.run(argv, cwd=cwd, capture_output=True, text=True, timeout=timeout)
    check(r.returncode == 0, f"{' '.join(argv)} failed:\n{r.stdout[-3000:]}{r.stderr[-3000:]}")
    return r.stdout


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--build", required=True)
    p.add_argument("--version", required=True)
    a = p.parse_args()
    for tool in ("cpack", "dpkg-deb"):
        if shutil.which(tool) is None:
            print(f"SKIPPED: {tool} is not installed")
            return 77
    build = os.path.abspath(a.build)
    built = [n for n in PROGRAMS if os.path.isfile(os.path.join(build, "bin", n))]
    tmp = tempfile.mkdtemp(prefix="skyglass-package-")
    try:
        run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
             "-B", tmp, "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=gzip"], cwd=tmp)
        debs = glob.glob(os.path.join(tmp, "*.deb"))
        check(len(debs) == 1, f"expected one package, found {debs}")
        deb = debs[0]
        print(f"package {os.path.basename(deb)}", flush=True)

        fields = {}
        for line in run(["dpkg-deb", "-f", deb]).splitlines():
            if ":" in line and not line.startswith(" "):
                key, value = line.split(":", 1)
                fields[key] = value.strip()
        check(fields.get("Package") == "skyglass", f"Package: {fields.get('Package')}")
        check(fields.get("Version") == a.version, f"Version: {fields.get('Version')}")
        arch = run(["dpkg", "--print-architecture"]).strip()
        check(fields.get("Architecture") == arch, f"Architecture: {fields.get('Architecture')}")
        depends = fields.get("Depends", "")
        for lib in ("libgtk-3-0", "libglib2.0-0", "libsqlite3-0"):
            check(lib in depends, f"Depends lacks {lib}: {depends}")
        print(f"control: skyglass {a.version} {arch}, depends on GTK, GLib, SQLite", flush=True)

        listing = run(["dpkg-deb", "-c", deb]).splitlines()
        files = {line.split()[-1] for line in listing if not line.startswith("d")}
        want = {f"./usr/bin/{n}" for n in built}
        want |= {"./usr/share/skyglass/res/Wlan.ini",
                 "./usr/share/skyglass/res/tray_ok_165.ico",
                 "./usr/share/applications/skyglass.desktop",
                 "./etc/xdg/autostart/skyglass.desktop"}
        want |= {f"./usr/share/icons/hicolor/{s}x{s}/apps/skyglass.png"
                 for s in (16, 22, 24, 32, 48, 64, 128, 256)}
        if "flashwise" in built:
            want |= {"./usr/share/applications/flashwise.desktop",
                     "./usr/share/icons/hicolor/48x48/apps/flashwise.png"}
        missing = sorted(want - files)
        check(not missing, f"missing from the package: {missing}")
        module = os.path.isfile(os.path.join(build, "bin", "libskyglass-backend-gtk.so"))
        if module:
            modules = [f for f in files if f.endswith("/skyglass/libskyglass-backend-gtk.so")]
            check(len(modules) == 1 and modules[0].startswith("./usr/lib"),
                  f"the GTK backend's module is not in /usr/lib*/skyglass: {modules}")
        outside = sorted(f for f in files
                         if not f.startswith("./usr/") and f != "./etc/xdg/autostart/skyglass.desktop")
        check(not outside, f"files outside /usr: {outside}")
        check(not any(build in f or tmp in f for f in files), "a build path in the file list")
        print(f"file list: {len(files)} files, every one expected present", flush=True)

        root = os.path.join(tmp, "root")
        run(["dpkg-deb", "-x", deb, root])
        if module and "skyglass" in built:
            # The unpacked monitor finds its module where the package put it: GTK, not the
            # loader, then reports that there is no display.
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env["SKYGLASS_STATE_ROOT"] = os.path.join(tmp, "state")
            r = subprocess.run([os.path.join(root, "usr", "bin", "skyglass"), "--backend=gtk"],
                               capture_output=True, text=True, timeout=60, env=env, cwd=tmp)
            check(r.returncode != 0 and "cannot load its module" not in r.stderr and
                  "cannot open the display" in r.stderr,
                  f"the unpacked monitor did not load its GTK module:\n{r.stderr[-2000:]}")
            print("the unpacked monitor loads its GTK module", flush=True)
        control = os.path.join(tmp, "control")
        run(["dpkg-deb", "-e", deb, control])
        with open(os.path.join(control, "conffiles")) as f:
            check("/etc/xdg/autostart/skyglass.desktop" in f.read().split(),
                  "the autostart entry is not a conffile")
        for entry in ("usr/share/applications/skyglass.desktop",
                      "etc/xdg/autostart/skyglass.desktop"):
            with open(os.path.join(root, entry)) as f:
                lines = f.read().splitlines()
            want = "Exec=/usr/bin/skyglass" + (" --notifications" if "autostart" in entry else "")
            check(want in lines, f"{entry}: Exec is not {want[5:]}")
            check("Path=/usr/share/skyglass" in lines, f"{entry}: Path is not /usr/share/skyglass")
        print("entries start /usr/bin/skyglass in /usr/share/skyglass; autostart is a conffile",
              flush=True)
    except Failure as e:
        print(f"FAILED: {e}", flush=True)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASSED", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
