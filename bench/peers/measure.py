#!/usr/bin/python3
"""Runs quillfold-convert, the floor programs and the other tools of the table on generated files
as whole processes and prints the medians (wall time, processor time, peak resident memory, the last two
from /usr/bin/time) and the ratios that the performance targets are stated in. Called by
bench/run after the builds."""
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


def run_once(command, stdout_path=None):
    """(wall seconds, processor seconds, peak KiB) of one run, or None when it failed."""
    timed = ["/usr/bin/time", "-f", "QFTIME %U %S %M"] + command
    sink = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    try:
        start = time.perf_counter()
        done = subprocess.run(timed, stdout=sink, stderr=subprocess.PIPE, text=True)
        wall = time.perf_counter() - start
    finally:
        if stdout_path:
            sink.close()
    measured = None
    for line in done.stderr.splitlines():
        if line.startswith("QFTIME "):
            user, system, peak = line.split()[1:]
            measured = (wall, float(user) + float(system), int(peak))
    if done.returncode != 0 or measured is None:
        log(f"   failed ({done.returncode}): {' '.join(command)}\n{done.stderr.strip()[-600:]}")
        return None
    return measured


class Result:
    def __init__(self, runs):
        self.runs = runs

    @property
    def ok(self):
        return bool(self.runs)

    @property
    def seconds(self):
        return statistics.median(r[0] for r in self.runs)

    @property
    def cpu(self):
        return statistics.median(r[1] for r in self.runs)

    @property
    def peak_mib(self):
        return statistics.median(r[2] for r in self.runs) / 1024


def measure(name, command, runs, stdout_path=None):
    log(f"-- {name} x{runs}")
    results = []
    for _ in range(runs):
        one = run_once(command, stdout_path)
        if one is None:
            return Result([])
        results.append(one)
    return Result(results)


def generate(generator, count, path):
    """Runs the generator command with the count and the file to write, unless it exists."""
    if os.path.exists(path):
        return
    log(f"== generating {os.path.basename(path)}")
    subprocess.run(generator + [str(count), path + ".part"], check=True)
    os.replace(path + ".part", path)


def xml_size(workbook):
    with zipfile.ZipFile(workbook) as archive:
        return sum(archive.getinfo(name).file_size
                   for name in ("xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"))


def unpacked_size(workbook):
    with zipfile.ZipFile(workbook) as archive:
        return sum(info.file_size for info in archive.infolist())


# (kind, key, label) of every row of the table, in order.
PROGRAMS = [
    ("vcf", "floor", "floor: read, split, write"),
    ("vcf", "floor-fsync", "floor + fsync of the output"),
    ("vcf", "quillfold", "quillfold-convert open+save"),
    ("vcf", "quillfold-stdout", "quillfold-convert to stdout"),
    ("vcf", "quillfold-legacy", "quillfold-convert, GB18030 file"),
    ("vcf", "iconv", "iconv GB18030 to UTF-8"),
    ("xlsx", "floor", "floor: libzip + expat"),
    ("xlsx", "floor-pugixml", "unzip -p + pugixml"),
    ("xlsx", "quillfold", "quillfold-convert import"),
    ("xlsx", "quillfold-stdout", "quillfold-convert import to stdout"),
    ("xlsx", "xlsx2csv", "xlsx2csv"),
    ("xlsx", "openpyxl", "openpyxl read-only"),
]


# The two shapes of file every line is measured on: the project's own generators, and the
# shape of other programs' exports (every card CR LF with a long note, 2.1 quoted-printable with
# soft breaks beside 3.0 folded lines; every column of every row filled, every cell a shared
# string).
SHAPES = [
    ("own", "own files", "", ["generate_cards"], ["generate_workbook"]),
    ("outside", "other programs' shapes", "outside-", ["generate_cards", "--outside"],
     ["generate_outside_workbook"]),
]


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
    # KINDS=xlsx measures only the import lines (and skips the window), KINDS=vcf only the
    # .vcf ones.
    kinds = os.environ.get("KINDS", "vcf xlsx").split()
    # SHAPES=outside measures only the files of other programs' shapes, SHAPES=own only the
    # project's own.
    shapes = [shape for shape in SHAPES
              if shape[0] in os.environ.get("SHAPES", "own outside").split()]

    convert = os.path.join(out, "build", "tools", "quillfold-convert")
    tool = lambda name: os.path.join(out, "peers", name)  # noqa: E731
    script = lambda name: os.path.join(root, "bench", "peers", name)  # noqa: E731
    scratch = os.path.join(out, "scratch")
    os.makedirs(scratch, exist_ok=True)
    sink = lambda name: os.path.join(scratch, name)  # noqa: E731
    python = "/usr/bin/python3"

    results = {}
    files = {}
    for shape, _, prefix, card_generator, workbook_generator in shapes:
        for size in sizes:
            large = size >= 1_000_000
            vcf = os.path.join(out, f"{prefix}cards-{size}.vcf")
            xlsx = os.path.join(out, f"{prefix}rows-{size}.xlsx")
            generate([tool(card_generator[0])] + card_generator[1:], size, vcf)
            # The same cards in a legacy encoding, for what deciding and converting it costs.
            legacy = os.path.join(out, f"{prefix}cards-{size}-gb18030.vcf")
            if not os.path.exists(legacy):
                with open(vcf, "rb") as source, open(legacy + ".part", "wb") as target:
                    target.write(source.read().decode("utf-8").encode("gb18030"))
                os.replace(legacy + ".part", legacy)
            generate([tool(workbook_generator[0])] + workbook_generator[1:], size, xlsx)
            files[(shape, size)] = (os.path.getsize(vcf), os.path.getsize(xlsx), xml_size(xlsx),
                                    unpacked_size(xlsx))
            peer = peer_runs_large if large else runs
            slow = 0 if large else slow_peer_runs
            plan = [
                ("vcf", "floor", [tool("floor_vcf"), vcf, sink("floor.vcf")], runs, None),
                ("vcf", "floor-fsync", [tool("floor_vcf"), vcf, sink("floor.vcf"), "--fsync"],
                 runs, None),
                ("vcf", "quillfold", [convert, vcf, sink("quillfold.vcf")], runs, None),
                ("vcf", "quillfold-stdout", [convert, vcf, "-"], runs,
                 sink("quillfold-stdout.vcf")),
                ("vcf", "quillfold-legacy", [convert, legacy, sink("quillfold-legacy.vcf")], runs,
                 None),
                ("vcf", "iconv", ["iconv", "-f", "GB18030", "-t", "UTF-8", legacy], runs,
                 sink("iconv.vcf")),
                ("xlsx", "floor", [tool("floor_xlsx_expat"), xlsx], runs, None),
                ("xlsx", "floor-pugixml", [tool("floor_xlsx"), xlsx], runs, None),
                ("xlsx", "quillfold", [convert, xlsx, sink("quillfold-import.vcf")], runs, None),
                ("xlsx", "quillfold-stdout", [convert, xlsx, "-"], runs,
                 sink("quillfold-import-stdout.vcf")),
                ("xlsx", "xlsx2csv", ["xlsx2csv", xlsx, sink("xlsx2csv.csv")], peer, None),
                ("xlsx", "openpyxl", [python, script("peer_openpyxl.py"), xlsx], slow, None),
            ]
            for kind, key, command, count, stdout_path in plan:
                if count > 0 and kind in kinds:
                    results[(shape, size, kind, key)] = measure(
                        f"{shape} {kind} {key} {size}", command, count, stdout_path)

    for shape, title, *_ in shapes:
        print()
        print(f"=== {title}")
        print_table(sizes, {size: files[(shape, size)] for size in sizes},
                    {key[1:]: value for key, value in results.items() if key[0] == shape})
    if "vcf" in kinds:
        print_window(out, max(sizes), runs, [(shape[2], shape[1]) for shape in shapes])


def print_table(sizes, files, results):
    print()
    print("Medians of whole-process runs: wall time, processor time (user + system), peak")
    print("resident memory; n = runs. Compare ratios only within one run.")
    for size in sizes:
        vcf_bytes, xlsx_bytes, xml_bytes, unpacked_bytes = files[size]
        print()
        print(f"{size:,} cards: .vcf of {vcf_bytes / MIB:.1f} MiB; {size:,} rows: .xlsx of "
              f"{xlsx_bytes / MIB:.1f} MiB holding {xml_bytes / MIB:.1f} MiB of sheet and "
              f"shared-strings XML ({unpacked_bytes / MIB:.1f} MiB unpacked)")
        print(f"  {'program':<36}{'wall':>9}{'cpu':>9}{'peak':>10}{'n':>3}")
        for kind, key, label in PROGRAMS:
            result = results.get((size, kind, key))
            if result is None:
                cells = f"{'not run':>9}{'':>9}{'':>10}{0:>3}"
            elif not result.ok:
                cells = f"{'failed':>9}{'':>9}{'':>10}{0:>3}"
            else:
                cells = (f"{result.seconds:>7.2f} s{result.cpu:>7.2f} s"
                         f"{result.peak_mib:>6.0f} MiB{len(result.runs):>3}")
            print(f"  {kind + ' ' + label:<36}{cells}")

    print()
    print("Targets (time ratios of wall-time medians; processor-time ratio in brackets)")
    print(f"  {'target':<54}{'measured':>9}{'(cpu)':>9}  holds")

    def time_row(text, a, b, limit, at_most):
        if not (a and a.ok and b and b.ok):
            print(f"  {text:<54}{'n/a':>9}{'':>9}  not measured")
            return
        value, cpu = a.seconds / b.seconds, a.cpu / max(b.cpu, 0.005)
        holds = value <= limit if at_most else value >= limit
        print(f"  {text:<54}{value:>8.2f}×{f'({cpu:.2f}×)':>9}  {'yes' if holds else 'NO'}")

    def memory_row(text, result, size_bytes, limit):
        if not (result and result.ok):
            print(f"  {text:<54}{'n/a':>9}{'':>9}  not measured")
            return
        value = result.peak_mib * MIB / size_bytes
        print(f"  {text:<54}{value:>8.2f}×{'':>9}  {'yes' if value <= limit else 'NO'}")

    def extra_row(text, legacy, plain, one_pass):
        # What a file in a legacy encoding costs beyond its UTF-8 twin, against the time of
        # one conversion pass over it (iconv as a process of its own, its start included).
        if not all(r and r.ok for r in (legacy, plain, one_pass)):
            print(f"  {text:<54}{'n/a':>9}{'':>9}  not measured")
            return
        value = (legacy.seconds - plain.seconds) / one_pass.seconds
        cpu = (legacy.cpu - plain.cpu) / max(one_pass.cpu, 0.005)
        print(f"  {text:<54}{value:>8.2f}×{f'({cpu:.2f}×)':>9}  {'yes' if value <= 1 else 'NO'}")

    for size in sizes:
        vcf_bytes, _, xml_bytes, _ = files[size]
        get = lambda kind, key: results.get((size, kind, key))  # noqa: E731
        tag = f"{size:,}"
        time_row(f"{tag}: .vcf open+save / floor + fsync (≤ 1.5×)", get("vcf", "quillfold"),
                 get("vcf", "floor-fsync"), 1.5, True)
        time_row(f"{tag}: .vcf open+save to stdout / floor (≤ 1.5×)",
                 get("vcf", "quillfold-stdout"), get("vcf", "floor"), 1.5, True)
        memory_row(f"{tag}: .vcf open+save peak / file size (≤ 3×)", get("vcf", "quillfold"),
                   vcf_bytes, 3)
        extra_row(f"{tag}: GB18030 file's extra time / one iconv pass (≤ 1×)",
                  get("vcf", "quillfold-legacy"), get("vcf", "quillfold"), get("vcf", "iconv"))
        # The import to a file syncs it before renaming it into place; the floor writes
        # nothing, so the import to standard output is the like of the floor.
        time_row(f"{tag}: import / libzip+expat floor (≤ 1.5×)", get("xlsx", "quillfold"),
                 get("xlsx", "floor"), 1.5, True)
        time_row(f"{tag}: import to stdout / libzip+expat floor (≤ 1.5×)",
                 get("xlsx", "quillfold-stdout"), get("xlsx", "floor"), 1.5, True)
        time_row(f"{tag}: xlsx2csv / import (≥ 4×)", get("xlsx", "xlsx2csv"),
                 get("xlsx", "quillfold"), 4, False)
        time_row(f"{tag}: xlsx2csv / import to stdout (≥ 4×)", get("xlsx", "xlsx2csv"),
                 get("xlsx", "quillfold-stdout"), 4, False)
        memory_row(f"{tag}: import peak / sheet+strings XML (≤ 3×)", get("xlsx", "quillfold"),
                   xml_bytes, 3)
    if len(sizes) >= 2:
        small, large = sizes[0], sizes[-1]
        limit = large / small * 1.1
        for kind, label in (("vcf", ".vcf open+save"), ("xlsx", "import")):
            time_row(f"{label}: {large:,} / {small:,} (≤ {limit:.0f}×)",
                     results.get((large, kind, "quillfold")),
                     results.get((small, kind, "quillfold")), limit, True)


# The window's targets: (benchmark name prefix, label, limit in milliseconds).
WINDOW_TARGETS = [
    ("BM_DropOpen", "drop-open until the list is drawn", 1500),
    ("BM_SelectByTap", "select a card by a tap", 16),
    ("BM_TickByTap", "tick a card", 16),
    ("BM_Add", "add a card", 16),
    ("BM_DeleteOneTicked", "delete the ticked card (with the dialog)", 16),
    ("BM_LanguageChange", "language change", 16),
    ("BM_Scroll", "scroll to another place in the list", 16),
]


# The search's keystrokes (bench_gui_search): (benchmark name prefix, label); each must show
# its first answer within 50 ms.
SEARCH_TARGETS = [
    ("BM_FirstKeystroke/0", "search: the first digit typed"),
    ("BM_FirstKeystroke/1", "search: the first letter typed"),
    ("BM_ExtendingKeystroke", "search: one more digit typed"),
    ("BM_Backspace", "search: a backspace"),
    ("BM_Clear", "search: Escape, every card shown again"),
]


def run_google_benchmark(exe, report, cards):
    """The benchmarks of one Google Benchmark program, offscreen, on a file of cards cards,
    and its exit status."""
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"),
               QF_BENCH_CARDS=str(cards))
    if os.path.exists(report):
        os.remove(report)
    done = subprocess.run([exe, "--benchmark_format=json", f"--benchmark_out={report}"], env=env,
                          capture_output=True, text=True)
    if not os.path.exists(report):
        return None, done
    import json
    with open(report) as source:
        return json.load(source)["benchmarks"], done


def measure_start(start, vcf, scratch, runs, display=None):
    """The medians of bench_gui_start on vcf: milliseconds from the process's start until the
    list was drawn with its rows, and the cards shown; None when it failed (with the reason).
    With display "x11" or "x11+a11y" the window runs on a virtual X server (xvfb-run) with its
    own session bus (dbus-run-session), the second with the accessibility bus switched on as
    for a screen reader's user; otherwise offscreen."""
    # The window keeps its language in its settings: a folder of the scratch space, not the
    # user's own.
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"),
               XDG_CONFIG_HOME=os.path.join(scratch, "config"))
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    command = [start, vcf]
    if display:
        env["QT_QPA_PLATFORM"] = "xcb"
        if display == "x11+a11y":
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        command = ["xvfb-run", "-a", "dbus-run-session", "--"] + command
    times, processor, cards = [], [], 0
    for _ in range(runs):
        done = subprocess.run(command, env=env, capture_output=True, text=True)
        values = dict(line.split() for line in done.stdout.splitlines() if len(line.split()) == 2)
        if done.returncode != 0 or "first_list_paint_ms" not in values:
            return None, f"({done.returncode}) {done.stderr.strip()[-300:]}"
        times.append(float(values["first_list_paint_ms"]))
        processor.append(float(values.get("processor_ms", 0)))
        cards = int(values.get("cards", 0))
    return (statistics.median(times), statistics.median(processor), cards, len(times)), None


def print_start(start, out, cards, runs, shapes):
    """The lines of the window's start on the largest file of each shape: offscreen, and on a
    virtual X server without and with the accessibility bus."""
    text = "window shows the list after process start (≤ 1.5 s)"
    for prefix, title in shapes:
        vcf = os.path.join(out, f"{prefix}cards-{cards}.vcf")
        if not (os.path.exists(start) and os.path.exists(vcf)):
            print(f"  {text + ', ' + title:<62}{'n/a':>10}  not measured")
            continue
        measured = {}
        for display, how in ((None, "offscreen"), ("x11", "Xvfb"),
                             ("x11+a11y", "Xvfb, accessibility bus on")):
            log(f"-- bench_gui_start {title} {how} x{runs}")
            result, failure = measure_start(start, vcf, os.path.join(out, "scratch"), runs,
                                            display)
            label = f"{title}, {how}"
            if result is None:
                print(f"  {'window start, ' + label:<62}{'failed':>10}  {failure}")
                continue
            measured[display] = result
            ms, cpu, shown, n = result
            print(f"  {'window start (≤ 1.5 s), ' + label:<62}{ms / 1000:>8.2f} s  "
                  f"{'yes' if ms <= 1500 else 'NO'}")
            print(f"    (median of {n}; {shown:,} rows; {cpu / 1000:.2f} s of processor time by "
                  "then, on all threads)")
        if "x11" in measured and "x11+a11y" in measured:
            extra = (measured["x11+a11y"][0] - measured["x11"][0]) / 1000
            label = f"accessibility bus on: extra start time, {title} (≤ +0.3 s)"
            print(f"  {label:<62}{extra:>+8.2f} s  {'yes' if extra <= 0.3 else 'NO'}")


def print_window(out, cards, runs=5, shapes=(("", "own files"),)):
    build = os.path.join(out, "build", "bench")
    timing, memory, start = (os.path.join(build, name)
                             for name in ("bench_gui_window", "bench_gui_memory", "bench_gui_start"))
    print()
    if not os.path.exists(timing):
        print("Window targets: not measured (bench/bench_gui_window.cpp is not in this tree).")
        return
    print(f"Window targets with {cards:,} cards open (offscreen; each action timed until the list "
          "is drawn again)")
    print(f"  {'target':<62}{'measured':>10}  holds")
    log("-- bench_gui_window")
    benchmarks, done = run_google_benchmark(timing, os.path.join(out, "scratch", "window.json"),
                                            cards)
    if benchmarks is None:
        print(f"  bench_gui_window failed ({done.returncode}): {done.stderr.strip()[-600:]}")
    else:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
        for prefix, label, limit in WINDOW_TARGETS:
            found = [b for b in benchmarks if b["name"].split("/")[0] == prefix]
            text = f"{label} (< {limit} ms)"
            if not found:
                print(f"  {text:<62}{'n/a':>10}  not measured")
                continue
            ms = found[0]["real_time"] * scale[found[0]["time_unit"]]
            print(f"  {text:<62}{ms:>7.1f} ms  {'yes' if ms < limit else 'NO'}")
        if done.returncode != 0:
            print(f"  (bench_gui_window exited with status {done.returncode} after its benchmarks)")
    search = os.path.join(build, "bench_gui_search")
    if os.path.exists(search):
        log("-- bench_gui_search")
        benchmarks, done = run_google_benchmark(search, os.path.join(out, "scratch", "search.json"),
                                                cards)
        for prefix, label in SEARCH_TARGETS:
            found = [b for b in benchmarks or [] if b["name"].startswith(prefix + "/")]
            text = f"{label} (< 50 ms)"
            if not found:
                print(f"  {text:<62}{'n/a':>10}  not measured")
                continue
            ms = found[0]["answer_ms"]
            print(f"  {text:<62}{ms:>7.1f} ms  {'yes' if ms < 50 else 'NO'}")
    print_start(start, out, cards, runs, shapes)
    if not os.path.exists(memory):
        return
    log("-- bench_gui_memory")
    benchmarks, done = run_google_benchmark(memory, os.path.join(out, "scratch", "memory.json"),
                                            cards)
    found = [b for b in benchmarks or [] if b["name"].startswith("BM_OpenWindowMemory")]
    text = "memory of the open window / file size (≤ 3×)"
    if not found:
        print(f"  {text:<62}{'n/a':>10}  not measured ({done.returncode})")
        return
    ratio = found[0]["window_per_file"]
    print(f"  {text:<62}{ratio:>9.2f}×  {'yes' if ratio <= 3 else 'NO'}")
    print(f"    ({found[0]['window_MiB']:.0f} MiB beyond the toolkit's own "
          f"{found[0]['toolkit_MiB']:.0f} MiB, for a file of {found[0]['file_MiB']:.1f} MiB)")


if __name__ == "__main__":
    main()
