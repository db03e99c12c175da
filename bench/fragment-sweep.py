#!/usr/bin/env python3
"""Which record fragments a sound server delivers exactly.

For each fragment length, records takes of the tests' place signal with
parec (a libpulse client asking for that fragment, as the program does)
from a private server whose pipe source is fed in real time, 0.1 s ahead,
with silence after the signal, as a card delivers it. Prints, for each
fragment, how many takes came out bit for bit, and what the others lack.

    bench/fragment-sweep.py [--server pipewire|pulseaudio] [--takes N]
        [--seconds S] [--min-quantum Q] [--witness FRAGMENT] FRAGMENT...

A fragment is in milliseconds (25), or in bytes with a trailing b (2048b).

--min-quantum sets PipeWire's shortest cycle: 512 is the tests' server,
32 a desktop's default (whose cycle is then 1024 samples unless a stream
asks for less).
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

RATE = 44100
BLOCK = 441
MASK = (1 << 64) - 1
HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "scripts", "test-sound-server.sh")


def place_signal_at(i):
    """The tests' signal (tests/support/PacedFeeder.cpp): a hash of the place."""
    x = (i * 0x9E3779B97F4A7C15) & MASK
    x ^= x >> 29
    x = (x * 0xBF58476D1CE4E5B9) & MASK
    x ^= x >> 32
    return x % 30001 - 15000


def feed(fifo, samples, done):
    """Writes the signal in 10 ms blocks, 0.1 s ahead of the clock, then
    0.1 s of silence, as a card would go on delivering."""
    try:
        os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
    except (PermissionError, AttributeError):
        pass
    fd = os.open(fifo, os.O_WRONLY)
    start = time.monotonic() - 0.1
    for at in range(0, len(samples), BLOCK * 2):
        os.write(fd, samples[at:at + BLOCK * 2])
        wait = start + (at // 2 + BLOCK) / RATE - time.monotonic()
        if wait > 0:
            time.sleep(wait)
    os.write(fd, bytes(2 * 4410))
    os.close(fd)
    done.set()


def losses(take, signal_values, where):
    """The take's faults against the signal: (place, kind) pairs, at most a few."""
    values = [int.from_bytes(take[i:i + 2], "little", signed=True) for i in range(0, len(take) - 1, 2)]
    lead = 0
    while lead < len(values) and values[lead] == 0:
        lead += 1
    faults = []
    body = values[lead:lead + len(signal_values)]
    wrong = [i for i, (got, want) in enumerate(zip(body, signal_values)) if got != want]
    runs = []
    for i in wrong:
        if runs and i - runs[-1][1] <= 16:
            runs[-1][1] = i
        else:
            runs.append([i, i])
    for first, last in runs[:6]:
        stretch = body[first:last + 1]
        zeros = sum(1 for v in stretch if v == 0)
        # Where the stretch's other samples come from in the signal.
        came = sorted({where.get(tuple(body[i:i + 4]), None) for i in range(first, last + 1) if body[i] != 0}
                      - {None})
        origin = f", its sound from {min(came) - first:+d}..{max(came) - first:+d} samples away" if came else ""
        faults.append(f"{last - first + 1} samples wrong at {first / RATE:.3f} s, {zeros} zero{origin}")
    if len(runs) > 6:
        faults.append(f"and {len(runs) - 6} more stretches")
    if len(body) < len(signal_values):
        faults.append(f"{len(signal_values) - len(body)} samples short")
    if any(v != 0 for v in values[lead + len(signal_values):]):
        faults.append("sound after the signal")
    return faults


def latency_option(fragment):
    """A fragment in milliseconds, or in bytes with a trailing b."""
    return f"--latency={fragment[:-1]}" if fragment.endswith("b") else f"--latency-msec={fragment}"


def take_once(run_dir, fragments_ms, signal_bytes, signal_values, where, env):
    """One take fed once and recorded by a parec for each fragment at once:
    a fault in every recording is the source's, one in a single recording
    that stream's."""
    outs = [os.path.join(run_dir, f"take{n}.raw") for n in range(len(fragments_ms))]
    recorders = [subprocess.Popen(
        ["parec", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
         latency_option(fragment), out], env=env) for fragment, out in zip(fragments_ms, outs)]
    time.sleep(0.5)
    done = threading.Event()
    feeder = threading.Thread(target=feed, args=(os.path.join(run_dir, "src.fifo"), signal_bytes, done))
    feeder.start()
    feeder.join()
    time.sleep(0.5)
    results = []
    for recorder, out in zip(recorders, outs):
        recorder.send_signal(signal.SIGINT)
        recorder.wait()
        with open(out, "rb") as f:
            results.append(losses(f.read(), signal_values, where))
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", default="pipewire")
    parser.add_argument("--takes", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--min-quantum", type=int, default=512)
    parser.add_argument("--witness", default="",
                        help="a fragment (ms) recorded beside each, to tell the source's faults from the stream's")
    parser.add_argument("fragments", nargs="+", help="milliseconds, or bytes with a trailing b (2048b)")
    args = parser.parse_args()
    count = int(args.seconds * RATE)
    signal_values = [place_signal_at(i) for i in range(count)]
    where = {tuple(signal_values[i:i + 4]): i for i in range(count - 3)}
    signal_bytes = b"".join(v.to_bytes(2, "little", signed=True) for v in signal_values)
    with tempfile.TemporaryDirectory() as folder:
        run_dir = os.path.join(folder, "run")
        env = dict(os.environ, TARVOLIN_PIPEWIRE_MIN_QUANTUM=str(args.min_quantum))
        group = subprocess.run(["bash", SERVER, "start", run_dir, str(os.getpid()), args.server],
                               env=env, capture_output=True, text=True, check=True).stdout.split()[-1]
        env.update(XDG_RUNTIME_DIR=run_dir, PULSE_RUNTIME_PATH=os.path.join(run_dir, "pulse"))
        try:
            for fragment in args.fragments:
                recorded = [fragment] + ([args.witness] if args.witness else [])
                whole = [0] * len(recorded)
                told = []
                for _ in range(args.takes):
                    results = take_once(run_dir, recorded, signal_bytes, signal_values, where, env)
                    for n, faults in enumerate(results):
                        whole[n] += not faults
                        told += [f"{recorded[n]}: {fault}" for fault in faults]
                print(f"{args.server} min-quantum {args.min_quantum}: fragment {fragment}: "
                      f"{whole[0]} of {args.takes} takes of {args.seconds:g} s bit for bit"
                      + (f" (witness {args.witness}: {whole[1]})" if args.witness else "")
                      + ("; " + "; ".join(told) if told else ""), flush=True)
        finally:
            subprocess.run(["bash", SERVER, "stop", group])
    return 0


if __name__ == "__main__":
    sys.exit(main())
