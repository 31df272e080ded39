#!/usr/bin/env python3
"""Grid benchmark: builds the Release bench_grid and bench/fetch's database when missing, then runs it.

    bench/grid/run.py [--rows N]
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "fetch"))
from run import DATA, build_database  # noqa: E402  (bench/fetch/run.py)

RELEASE = os.path.join(ROOT, "build", "release")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, default=1_000_000)
    args = parser.parse_args()
    subprocess.run(["cmake", "-S", ROOT, "-B", RELEASE, "-DCMAKE_BUILD_TYPE=Release"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", RELEASE, "--target", "bench_grid", "--parallel", str(os.cpu_count() or 2)],
                   check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(DATA, f"fetch_{args.rows}.fdb")
    build_database(path, args.rows)
    subprocess.run([os.path.join(RELEASE, "bench", "grid", "bench_grid"), path], check=True)


if __name__ == "__main__":
    main()
