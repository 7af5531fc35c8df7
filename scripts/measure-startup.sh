#!/bin/bash
# Time from exec to a running main loop (tray icon added, notes loaded) with N notes
# (default 100000), under Xvfb with a tray host. Prints the median of 5 runs in ms.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${SABLO_BUILD_DIR:-$top/build}/bin
n=${1:-100000}
if [ -z "${XVFB_TRAY_HOST_PID:-}" ]; then exec "$top/scripts/xvfb-tray.sh" bash "$0" "$@"; fi
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp "$bin/Sablo" "$work/Sablo"
python3 - "$work/Sablo.dat" "$n" <<'PY'
import struct, sys
path, n = sys.argv[1], int(sys.argv[2])
def s(b): return (bytes([len(b)]) if len(b) < 255 else b'\xff' + struct.pack('<H', len(b))) + b
out = bytearray(struct.pack('<H', n) if n < 0xFFFF else b'\xff\xff' + struct.pack('<I', n))
for i in range(n):
    key = b'%012d' % (260101000000 + i)
    text = ('Note %d : rappeler le garagiste pour la révision, puis passer à la poste' % i).encode('cp1252')
    out += s(key) + s(text) + struct.pack('<id', 0, 80000.0 + i / 1440) + s(key)
    out += struct.pack('<4ii', 200, 150, 706, 597, 3)
open(path, 'wb').write(out)
PY
export XDG_CONFIG_HOME="$work/config" SABLO_QUIT_AFTER_START=1
times=()
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$work/Sablo"
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
done
printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | xargs -I{} echo "start with $n notes: {} ms (median of 5; runs: ${times[*]})"
