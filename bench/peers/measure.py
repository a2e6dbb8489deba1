#!/usr/bin/python3
"""Runs quillfold-convert, the floor programs and the peer programs on generated files as whole
processes and prints the medians (wall time, peak resident memory from /usr/bin/time) and the
ratios that the performance targets are stated in. Called by bench/run after the builds."""
import argparse
import os
import statistics
import subprocess
import sys
import time
import zipfile

MIB = 1024 * 1024


def log(message):
    print(message, file=sys.stderr, flush=True)


def env_int(name, default):
    return int(os.environ.get(name, default))


def run_once(command):
    """Wall seconds and peak resident KiB of one run, or None when the command failed."""
    timed = ["/usr/bin/time", "-f", "QFTIME %M"] + command
    start = time.perf_counter()
    done = subprocess.run(timed, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    peak = None
    for line in done.stderr.splitlines():
        if line.startswith("QFTIME "):
            peak = int(line.split()[1])
    if done.returncode != 0 or peak is None:
        log(f"   failed ({done.returncode}): {' '.join(command)}\n{done.stderr.strip()[-600:]}")
        return None
    return seconds, peak


class Result:
    def __init__(self, runs):
        self.runs = runs  # list of (seconds, KiB)

    @property
    def ok(self):
        return bool(self.runs)

    @property
    def seconds(self):
        return statistics.median(r[0] for r in self.runs)

    @property
    def peak_mib(self):
        return statistics.median(r[1] for r in self.runs) / 1024


def measure(name, command, runs):
    log(f"-- {name} x{runs}")
    results = []
    for _ in range(runs):
        one = run_once(command)
        if one is None:
            return Result([])
        results.append(one)
    return Result(results)


def generate(generator, count, path):
    if os.path.exists(path):
        return
    log(f"== generating {os.path.basename(path)}")
    subprocess.run([generator, str(count), path + ".part"], check=True)
    os.replace(path + ".part", path)


def xml_size(workbook):
    with zipfile.ZipFile(workbook) as archive:
        return sum(archive.getinfo(name).file_size
                   for name in ("xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"))


def fmt_time(result):
    return f"{result.seconds:8.2f} s" if result and result.ok else "  failed" if result else "  not run"


def fmt_mem(result):
    return f"{result.peak_mib:8.0f} MiB" if result and result.ok else ""


def ratio(a, b):
    if not (a and a.ok and b and b.ok):
        return None
    return a.seconds / b.seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    root, out = args.root, args.out
    runs = env_int("RUNS", 5)
    peer_runs_large = env_int("PEER_RUNS_LARGE", 1)
    slow_peer_runs = env_int("SLOW_PEER_RUNS", 1)
    sizes = [int(s) for s in os.environ.get("SIZES", "100000 1000000").split()]

    convert = os.path.join(out, "build", "tools", "quillfold-convert")
    peers = os.path.join(out, "peers")
    tool = lambda name: os.path.join(peers, name)  # noqa: E731
    scratch = os.path.join(out, "scratch")
    os.makedirs(scratch, exist_ok=True)
    script = lambda name: os.path.join(root, "bench", "peers", name)  # noqa: E731
    sink = lambda name: os.path.join(scratch, name)  # noqa: E731

    results = {}
    files = {}
    for size in sizes:
        large = size >= 1_000_000
        vcf = os.path.join(out, f"cards-{size}.vcf")
        xlsx = os.path.join(out, f"rows-{size}.xlsx")
        generate(tool("generate_cards"), size, vcf)
        generate(tool("generate_workbook"), size, xlsx)
        files[size] = (os.path.getsize(vcf), os.path.getsize(xlsx), xml_size(xlsx))
        peer = peer_runs_large if large else runs
        plan = [
            ("vcf", "floor", [tool("floor_vcf"), vcf, sink("floor.vcf")], runs),
            ("vcf", "quillfold", [convert, vcf, sink("quillfold.vcf")], runs),
            ("vcf", "kcontacts", [tool("peer_kcontacts"), vcf, sink("kcontacts.vcf")], peer),
            ("vcf", "evolution", [tool("peer_evolution"), vcf, sink("evolution.vcf")], peer),
            ("vcf", "vobject", ["/usr/bin/python3", script("peer_vobject.py"), vcf,
                                sink("vobject.vcf")], 0 if large else slow_peer_runs),
            ("xlsx", "floor", [tool("floor_xlsx"), xlsx], runs),
            ("xlsx", "quillfold", [convert, xlsx, sink("quillfold-import.vcf")], runs),
            ("xlsx", "xlsx2csv", ["xlsx2csv", xlsx, sink("xlsx2csv.csv")], peer),
            ("xlsx", "openpyxl", ["/usr/bin/python3", script("peer_openpyxl.py"), xlsx],
             0 if large else slow_peer_runs),
        ]
        for kind, name, command, count in plan:
            if count <= 0:
                continue
            results[(size, kind, name)] = measure(f"{kind} {name} {size}", command, count)

    print_table(sizes, files, results)
    print_window(root, out)


def print_table(sizes, files, results):
    print()
    print("Medians of whole-process runs (wall time, peak resident memory); n = runs.")
    for size in sizes:
        vcf_bytes, xlsx_bytes, xml_bytes = files[size]
        print()
        print(f"{size:,} cards: .vcf of {vcf_bytes / MIB:.1f} MiB; {size:,} rows: .xlsx of "
              f"{xlsx_bytes / MIB:.1f} MiB holding {xml_bytes / MIB:.1f} MiB of sheet and "
              f"shared-strings XML")
        print(f"  {'program':<34}{'time':>11}{'peak':>13}{'n':>4}")
        for kind, name, label in [
            ("vcf", "floor", "floor: read, split, write"),
            ("vcf", "quillfold", "quillfold-convert open+save"),
            ("vcf", "kcontacts", "KContacts parse+write"),
            ("vcf", "evolution", "Evolution EVCard parse+write"),
            ("vcf", "vobject", "python vobject parse+write"),
            ("xlsx", "floor", "floor: unzip -p + pugixml"),
            ("xlsx", "quillfold", "quillfold-convert import"),
            ("xlsx", "xlsx2csv", "xlsx2csv"),
            ("xlsx", "openpyxl", "openpyxl read-only"),
        ]:
            result = results.get((size, kind, name))
            n = len(result.runs) if result else 0
            print(f"  {kind + ' ' + label:<34}{fmt_time(result):>11}{fmt_mem(result):>13}{n:>4}")

    print()
    print("Targets")
    print(f"  {'target':<58}{'measured':>10}  holds")

    def row(text, value, limit, at_most, unit="×"):
        if value is None:
            print(f"  {text:<58}{'n/a':>10}  not measured")
            return
        holds = value <= limit if at_most else value >= limit
        print(f"  {text:<58}{value:>9.2f}{unit}  {'yes' if holds else 'NO'}")

    for size in sizes:
        vcf_bytes, _, xml_bytes = files[size]
        get = lambda kind, name: results.get((size, kind, name))  # noqa: E731
        tag = f"{size:,}"
        row(f"{tag}: .vcf open+save / floor (≤ 2×)",
            ratio(get("vcf", "quillfold"), get("vcf", "floor")), 2, True)
        row(f"{tag}: KContacts / .vcf open+save (≥ 10×)",
            ratio(get("vcf", "kcontacts"), get("vcf", "quillfold")), 10, False)
        q = get("vcf", "quillfold")
        row(f"{tag}: .vcf open+save peak / file size (≤ 4×)",
            q.peak_mib * MIB / vcf_bytes if q and q.ok else None, 4, True)
        row(f"{tag}: import / floor (≤ 2×)",
            ratio(get("xlsx", "quillfold"), get("xlsx", "floor")), 2, True)
        row(f"{tag}: xlsx2csv / import (≥ 3×)",
            ratio(get("xlsx", "xlsx2csv"), get("xlsx", "quillfold")), 3, False)
        q = get("xlsx", "quillfold")
        row(f"{tag}: import peak / sheet+strings XML (≤ 4×)",
            q.peak_mib * MIB / xml_bytes if q and q.ok else None, 4, True)
    if len(sizes) >= 2:
        small, large = sizes[0], sizes[-1]
        factor = large / small
        for kind, label in (("vcf", ".vcf open+save"), ("xlsx", "import")):
            row(f"{label}: {large:,} / {small:,} time (≤ {factor * 1.1:.0f}×)",
                ratio(results.get((large, kind, "quillfold")), results.get((small, kind, "quillfold"))),
                factor * 1.1, True)


def print_window(root, out):
    exe = os.path.join(out, "build", "bench", "bench_gui_window")
    print()
    if not os.path.exists(exe):
        print("Window targets: not measured (bench/bench_gui_window.cpp is not in this tree).")
        return
    log("-- bench_gui_window")
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    done = subprocess.run([exe], env=env, capture_output=True, text=True)
    print("Window targets (bench_gui_window, QT_QPA_PLATFORM=%s):" % env["QT_QPA_PLATFORM"])
    print(done.stdout.rstrip())
    if done.returncode != 0:
        print(f"  bench_gui_window failed ({done.returncode}): {done.stderr.strip()[-600:]}")


if __name__ == "__main__":
    main()
