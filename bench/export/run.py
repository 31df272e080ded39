#!/usr/bin/env python3
"""Export benchmark: the data export writing 1,000,000 rows as INSERT statements to a file, against
`quillmarsh-cli query` writing the same rows as CSV (bench/fetch's table and database).

Builds the Release targets if needed and the database once (bench/data, as bench/fetch does), then runs
both alternately and prints the medians, the ratio (export / CSV) and the peak memory of each.

    bench/export/run.py [--runs N] [--rows N] [--update]
"""
import argparse
import importlib.util
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RELEASE = os.path.join(ROOT, "build", "release")


def load_fetch():
    fetch_file = importlib.util.spec_from_file_location("fetch_bench", os.path.join(ROOT, "bench", "fetch", "run.py"))
    module = importlib.util.module_from_spec(fetch_file)
    fetch_file.loader.exec_module(module)
    return module


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", RELEASE, "-DCMAKE_BUILD_TYPE=Release"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", RELEASE, "--target", "quillmarsh-cli", "bench_export", "--parallel", "2"],
                   check=True, stdout=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    fetch = load_fetch()
    build()
    path = os.path.join(fetch.DATA, f"fetch_{args.rows}.fdb")
    fetch.build_database(path, args.rows)
    bench = os.path.join(RELEASE, "bench", "export", "bench_export")
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "export.sql")
        ours_cmd = [bench, path, fetch.QUERY, out] + (["--update"] if args.update else [])
        csv_cmd = [fetch.cli_path(), "query", path, fetch.QUERY, "--user", "SYSDBA"]
        fetch.timed(ours_cmd)  # warm the page cache
        ours, csv, ours_mem, csv_mem = [], [], [], []
        for _ in range(args.runs):
            t, m = fetch.timed(ours_cmd)
            ours.append(t)
            ours_mem.append(m)
            t, m = fetch.timed(csv_cmd)
            csv.append(t)
            csv_mem.append(m)
        size = os.path.getsize(out) / (1024 * 1024)
    mo, mc = statistics.median(ours), statistics.median(csv)
    kind = "UPDATE" if args.update else "INSERT"
    print(f"rows: {args.rows}, runs: {args.runs} each, alternating; {kind} script of {size:.0f} MB")
    print(f"export to file:       median {mo:.3f} s, peak memory {max(ours_mem):.1f} MB")
    print(f"quillmarsh-cli query: median {mc:.3f} s, peak memory {max(csv_mem):.1f} MB (CSV to /dev/null)")
    print(f"ratio (export / CSV): {mo / mc:.2f}")


if __name__ == "__main__":
    sys.exit(main())
