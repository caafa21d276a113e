#!/bin/sh
# Times Debian tshark's one-line-per-frame text output on a capture of
# 1 000 000 small frames, for a comparison with the trace export's rows per
# second (qb_trace_save_bench, BM_ExportPciSamplesAsText). Not part of the
# build or the tests; does nothing without tshark.
#   bench/trace/tshark_text_rate.sh [frames]
set -eu
frames=${1:-1000000}
if ! command -v tshark >/dev/null 2>&1; then
    echo "tshark is not installed: nothing to compare with" >&2
    exit 0
fi
work=$(mktemp -d /tmp/qb-tshark-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
python3 - "$work/frames.pcap" "$frames" <<'PY'
import struct, sys
path, n = sys.argv[1], int(sys.argv[2])
# Ethernet + IPv4 + UDP between two loopback addresses, 64 bytes a frame.
def frame(i):
    payload = struct.pack("<IIII", i, i * 7, i * 13, 0xC0FFEE)
    udp = struct.pack("!HHHH", 40000 + i % 1000, 9000, 8 + len(payload), 0) + payload
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), i & 0xFFFF, 0, 64, 17, 0,
                     bytes([127, 0, 0, 1]), bytes([127, 0, 0, 2]))
    eth = bytes(6) + bytes([2, 0, 0, 0, 0, 1]) + b"\x08\x00"
    return eth + ip + udp
with open(path, "wb") as f:
    f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
    for i in range(n):
        data = frame(i)
        f.write(struct.pack("<IIII", i // 1000000, i % 1000000, len(data), len(data)))
        f.write(data)
PY
start=$(date +%s.%N)
tshark -n -r "$work/frames.pcap" > "$work/frames.txt"
end=$(date +%s.%N)
lines=$(wc -l < "$work/frames.txt")
python3 -c "import sys; s=float(sys.argv[2])-float(sys.argv[1]); print(f'tshark: {int(sys.argv[3])} lines in {s:.2f} s = {int(sys.argv[3])/s:,.0f} lines/s')" "$start" "$end" "$lines"
