#!/bin/sh
# PID 1 of the test bed's User-mode Linux. The host's root is mounted read-only; the
# kernel passes BED_OUT (the run's folder on the host) and BED_DIR (this folder) from its
# command line. Everything that writes goes to the tmpfs on /run, the results to BED_OUT;
# the host's /tmp stays visible (read-only), so a build tree there works too.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/run/home TMPDIR=/run/tmp LANG=C.UTF-8
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t tmpfs -o mode=755 run /run
mkdir -p /run/out /run/home /run/lock
mkdir -m 1777 /run/tmp
mount -t hostfs -o "$BED_OUT" none /run/out
exec python3 -u "$BED_DIR/inbed.py" /run/out
