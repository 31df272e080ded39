#!/usr/bin/env python3
"""Times `quillmarsh-cli exec` against `isql-fb` on the same generated script.

The script mixes CREATE TABLE, INSERT, ALTER TABLE and CREATE INDEX statements (20,000 by default). It
starts with SET AUTODDL ON and has a COMMIT after each INSERT, so isql-fb commits every statement as
the script engine does (the engine commits each statement itself and skips the COMMITs). Each run gets
a fresh database on the embedded engine (forced writes off unless --forced-writes, so that the disk's
flush time does not hide the programs' own); the two programs alternate. Prints both medians and the ratio
exec / isql (lower is better; the goal is at most 1.0).

    bench/script/run.py --cli build/release/src/quillmarsh-cli [--statements N] [--runs R]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def generate(path, count, seed=7):
    rnd = random.Random(seed)
    tables = []  # (name, number of extra columns)
    indexes = 0
    written = 0
    with open(path, "w", encoding="utf-8") as f:
        f.write("SET AUTODDL ON;\n")
        while written < count:
            roll = rnd.random()
            if not tables or roll < 0.10:
                name = "T%05d" % len(tables)
                f.write("CREATE TABLE %s (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                        "AMOUNT NUMERIC(12,2), CREATED DATE DEFAULT CURRENT_DATE);\n" % name)
                tables.append([name, 0, 0])
            elif roll < 0.20:
                t = rnd.choice(tables)
                t[1] += 1
                f.write("ALTER TABLE %s ADD EXTRA%d INTEGER DEFAULT %d;\n" % (t[0], t[1], t[1]))
            elif roll < 0.30:
                t = rnd.choice(tables)
                indexes += 1
                f.write("CREATE INDEX IX%05d ON %s (%s);\n" % (indexes, t[0], rnd.choice(["NAME", "AMOUNT"])))
            else:
                t = rnd.choice(tables)
                t[2] += 1
                f.write("INSERT INTO %s (ID, NAME, AMOUNT) VALUES (%d, 'row %d; of %s', %d.%02d);\nCOMMIT;\n"
                        % (t[0], t[2], t[2], t[0], rnd.randint(0, 99999), rnd.randint(0, 99)))
            written += 1


def fresh_database(folder, name, forced_writes):
    path = os.path.join(folder, name)
    if os.path.exists(path):
        os.remove(path)
    create = os.path.join(folder, "create.sql")
    with open(create, "w") as f:
        f.write("CREATE DATABASE '%s' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n" % path)
    subprocess.run(["isql-fb", "-q", "-i", create], check=True, stdout=subprocess.DEVNULL)
    if not forced_writes:
        subprocess.run(["gfix", "-write", "async", "-user", "SYSDBA", path], check=True)
    return path


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0 or "Statement failed" in result.stderr:
        sys.exit("failed: %s\n%s" % (" ".join(command), result.stderr[:2000]))
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, help="the quillmarsh-cli executable")
    parser.add_argument("--statements", type=int, default=20000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--forced-writes", action="store_true",
                        help="keep forced writes on (every commit then waits for the disk)")
    args = parser.parse_args()
    if not shutil.which("isql-fb"):
        sys.exit("isql-fb is not installed")

    folder = tempfile.mkdtemp(prefix="qm-bench-script-")
    try:
        script = os.path.join(folder, "script.sql")
        generate(script, args.statements)
        ours, theirs = [], []
        for run in range(args.runs):
            db = fresh_database(folder, "exec.fdb", args.forced_writes)
            ours.append(timed([args.cli, "exec", db, script, "--user", "SYSDBA"]))
            db = fresh_database(folder, "isql.fdb", args.forced_writes)
            theirs.append(timed(["isql-fb", "-q", "-user", "SYSDBA", "-i", script, db]))
            print("run %d: exec %.2f s, isql-fb %.2f s" % (run + 1, ours[-1], theirs[-1]), flush=True)
        a, b = statistics.median(ours), statistics.median(theirs)
        print("statements: %d, runs: %d" % (args.statements, args.runs))
        print("median quillmarsh-cli exec: %.2f s" % a)
        print("median isql-fb:             %.2f s" % b)
        print("ratio exec / isql-fb:       %.2f" % (a / b))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
