#!/usr/bin/env python3
"""Benchmarks of the session journal and the log's writer thread, on the real
programs (lintrova-cli against ovalis-sim on loopback), with a report:

  save      a flood of FLOOD_MB (200) saved with --save: every record in the
            saved text, the save's write rate (saved bytes over the time from
            the end of the traffic to the end of the run) and the peak
            resident memory of lintrova-cli (/usr/bin/time -v)
  ingest    the same flood on the console with the journal off (no --save)
            and on (--save), side by side: MB/s of each and the ratio
  slowlog   a 2 MB flood on the console with --log on a FIFO read at 20 KB/s,
            beside the same without a log: seconds until the console had the
            whole flood

usage: bench/journal_bench.py BUILD_FOLDER [FLOOD_MB]
The journal goes into a temporary XDG_CACHE_HOME; nothing is left behind."""
import os
import re
import select
import subprocess
import sys
import tempfile
import threading
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
flood_mb = int(sys.argv[2]) if len(sys.argv) > 2 else 200
cli = os.path.join(build, "bin", "lintrova-cli")
sim = os.path.join(build, "bin", "ovalis-sim")
if not os.path.exists(sim):
    sim = os.path.join(build, "sim", "ovalis-sim")
work = tempfile.mkdtemp(prefix="lintrova-journal-bench-")
env = dict(os.environ, LINTROVA_PROFILE=os.path.join(work, "p.conf"), XDG_CACHE_HOME=os.path.join(work, "cache"))


def start_sim(flood):
    proc = subprocess.Popen([sim, "--address", "127.0.0.1", "--telnet-port", "0", "--rarura-base", "0", "--no-rarura",
                             "--flood", str(flood), "--flood-wait", "0", "--close-after-flood"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    port = None
    while True:  # "telnet listening on 127.0.0.1:NNNN" ... "ready"
        line = proc.stdout.readline()
        if not line:
            raise SystemExit("ovalis-sim did not start")
        if line.startswith("telnet listening on "):
            port = int(line.rsplit(":", 1)[1])
        if line.strip() == "ready":
            break
    # What it says later must never fill its pipe.
    threading.Thread(target=lambda: proc.stdout.read(), daemon=True).start()
    return proc, port


def run_cli(port, extra, wanted_bytes, timed=True):
    """Runs lintrova-cli; returns (seconds until wanted_bytes were on the
    console, seconds of the whole run, the console's byte count, time -v text)."""
    args = (["/usr/bin/time", "-v"] if timed else []) + [cli, "/IP=127.0.0.1,%d" % port, "--for", "600"] + extra
    start = time.monotonic()
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env)
    got, reached, last = 0, None, start
    err = []
    t = threading.Thread(target=lambda: err.append(proc.stderr.read()))
    t.start()
    while True:
        chunk = proc.stdout.read1(1 << 20)
        if not chunk:
            break
        got += len(chunk)
        last = time.monotonic()
        if reached is None and got >= wanted_bytes:
            reached = last - start
    proc.wait()
    t.join()
    end = time.monotonic()
    return reached, end - start, got, last - start, err[0].decode(errors="replace")


def peak_rss_mb(time_text):
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", time_text)
    return int(m.group(1)) / 1024 if m else float("nan")


def cpu_seconds(time_text):
    """User plus system time of the timed program, from /usr/bin/time -v."""
    total = 0.0
    for what in ("User", "System"):
        m = re.search(what + r" time \(seconds\): ([0-9.]+)", time_text)
        total += float(m.group(1)) if m else float("nan")
    return total


def bench_save_and_ingest():
    flood = flood_mb * 1000 * 1000
    results = {}
    for label, extra in (("journal off", []), ("journal on", ["--save", os.path.join(work, "save.txt")])):
        sim_proc, port = start_sim(flood)
        reached, total, got, last_out, err = run_cli(port, extra, flood)
        sim_proc.kill()
        sim_proc.wait()
        results[label] = (reached, total, got, last_out, peak_rss_mb(err), cpu_seconds(err))
        if "save" in " ".join(extra):
            saved = os.path.getsize(os.path.join(work, "save.txt"))
            save_seconds = max(total - last_out, 1e-6)
            print("save      %d MB flood: saved %.1f MB of text (console printed %.1f MB) in %.2f s after the "
                  "traffic: %.0f MB/s; peak RSS of lintrova-cli %.1f MB"
                  % (flood_mb, saved / 1e6, got / 1e6, save_seconds, saved / 1e6 / save_seconds, peak_rss_mb(err)))
            os.remove(os.path.join(work, "save.txt"))
    off, on = results["journal off"], results["journal on"]
    rate_off = off[2] / 1e6 / off[3]
    rate_on = on[2] / 1e6 / on[3]
    print("ingest    console %d MB: journal off %.1f MB/s (RSS %.1f MB), journal on %.1f MB/s (RSS %.1f MB): "
          "on/off %.2f" % (flood_mb, rate_off, off[4], rate_on, on[4], rate_on / rate_off))
    # On a busy machine the rates swing with the other load; the processor
    # time lintrova-cli spends on the same flood swings far less. With the
    # journal on it includes the save at the end (the console keeps a
    # journal only for --save), so it is an upper bound of the ingest's.
    print("ingest    processor time of lintrova-cli: journal off %.2f s, journal on (and the save) %.2f s"
          % (off[5], on[5]))


def slow_reader(path, rate, stop):
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    step = rate // 10
    while not stop.is_set():
        try:
            while True:
                r, _, _ = select.select([fd], [], [], 0.1)
                if not r:
                    break
                data = os.read(fd, step)
                if not data:
                    os.close(fd)
                    return
                break
        except BlockingIOError:
            pass
        time.sleep(0.1)
    os.close(fd)


def bench_slow_log():
    flood = 2 * 1000 * 1000
    times = {}
    for label in ("no log", "log on a pipe at 20 KB/s"):
        extra = []
        stop = threading.Event()
        reader = None
        if label != "no log":
            fifo = os.path.join(work, "slow.log")
            if not os.path.exists(fifo):
                os.mkfifo(fifo)
            reader = threading.Thread(target=slow_reader, args=(fifo, 20 * 1024, stop))
            reader.start()
            time.sleep(0.2)
            extra = ["--log", fifo]
        sim_proc, port = start_sim(flood)
        # The run itself ends only when the log is written (minutes at 20
        # KB/s): the figure is the time until the console had the flood.
        args = [cli, "/IP=127.0.0.1,%d" % port, "--for", "600"] + extra
        start = time.monotonic()
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                                env=env)
        got, reached = 0, None
        while reached is None:
            chunk = proc.stdout.read1(1 << 20)
            if not chunk:
                break
            got += len(chunk)
            if got >= flood:
                reached = time.monotonic() - start
        proc.kill()
        proc.wait()
        stop.set()
        if reader:
            reader.join()
        sim_proc.kill()
        sim_proc.wait()
        times[label] = reached
    a, b = times["no log"], times["log on a pipe at 20 KB/s"]
    print("slowlog   2 MB flood on the console: no log %.2f s, log on a pipe read at 20 KB/s %.2f s: ratio %.2f"
          % (a, b, b / a))


if __name__ == "__main__":
    try:
        bench_save_and_ingest()
        bench_slow_log()
    finally:
        subprocess.run(["rm", "-rf", work])
