#!/usr/bin/env python3
"""Rides one level headless at several frame times and counts the contacts that went wrong.

For each frame time the game binary rides the race with a held throttle (debug mode, so the
bike passes through the traffic) and traces its state every --every seconds. A trace line
is a mismatch when the bike's inTunnel disagrees with where the bike is against the tunnel
markers of the road (lines within one frame's travel of a marker are not judged). The
money items collected and the tunnel enters seen are printed too: they should not change
with the frame time.

  tools/contact-check.py build/dev/motovia --level 10 --bike 2 --seeds 1 2 3
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

BIKE_HALF_DEPTH = 1.1   # the bike's box is 2.2 deep
MARKER_HALF_DEPTH = 1.0  # tunnel markers are 2 deep
SCRIPT = "0.6 tap btButtons\n0.7 press btAccelerate\n"


def markers(objects, name):
    """World z of the tunnel markers called name. Road tiles share names, so each marker is
    placed by the tile listed last before it (objects come root first, then its children)."""
    tile_z = 0.0
    out = []
    for o in objects:
        if "/" not in o["path"]:
            tile_z = o["position"][2]
        elif o["name"] == name and o["path"].count("/") == 1:
            out.append(tile_z + o["position"][2])
    return sorted(out)


def judge(trace_path, dt):
    mismatches = lines = enters = 0
    was_in = False
    last = None
    with open(trace_path) as f:
        for text in f:
            state = json.loads(text)
            last = state
            bike = next((o for o in state["objects"] if o["path"] == "bike"), None)
            if bike is None:
                continue
            b = next(c for c in bike["components"] if c["type"] == "Bike")
            z = bike["position"][2]
            if state["statics"]["Game"]["raceFinish"]:
                break  # contacts end with the race
            starts = markers(state["objects"], "tunnelStart")
            ends = markers(state["objects"], "tunnelEnd")
            reach = BIKE_HALF_DEPTH + MARKER_HALF_DEPTH
            # The bike is inside from touching the start marker until touching the end one.
            edges = [s - reach for s in starts] + [e - reach for e in ends]
            slack = abs(b["speed"]) * dt + 0.01
            if any(abs(z - e) <= slack for e in edges):
                continue
            expected = any(s - reach <= z < e - reach for s, e in zip(starts, ends))
            lines += 1
            mismatches += expected != b["inTunnel"]
            if b["inTunnel"] and not was_in:
                enters += 1
            was_in = b["inTunnel"]
    money = last["statics"]["Game"]["itemsMoneyGot"] if last else None
    distance = last["statics"]["Game"]["distance"] if last else None
    return mismatches, lines, enters, money, distance


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--level", type=int, default=10)
    p.add_argument("--bike", type=int, default=2)
    p.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    p.add_argument("--dts", type=float, nargs="+", default=[0.01, 0.0333, 0.05])
    p.add_argument("--seconds", type=float, default=40)
    p.add_argument("--every", type=float, default=0.05)
    a = p.parse_args()
    scenes = os.environ.get("MOTOVIA_SCENES") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "scenes")
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "throttle.txt")
        with open(script, "w") as f:
            f.write(SCRIPT)
        print("seed  dt      mismatches/lines  tunnel-enters  money-items  distance")
        for seed in a.seeds:
            for dt in a.dts:
                trace = os.path.join(tmp, "trace.jsonl")
                data = os.path.join(tmp, "data-%d-%g" % (seed, dt))
                cmd = [a.binary, "--headless", "--scene", "race", "--level", str(a.level),
                       "--mode", "1", "--bike", str(a.bike), "--debug", "--dt", str(dt),
                       "--seed", str(seed), "--seconds", str(a.seconds), "--data-dir", data,
                       "--script", script, "--trace", trace, "--trace-every", str(a.every)]
                subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=dict(os.environ, MOTOVIA_SCENES=scenes))
                m, n, enters, money, distance = judge(trace, dt)
                print("%-5d %-7g %5d/%-10d %13d  %11s  %8s" % (seed, dt, m, n, enters, money, distance))
                sys.stdout.flush()
                os.remove(trace)


if __name__ == "__main__":
    main()
