#!/usr/bin/env python3
"""Data comparison benchmark: `quillmarsh-cli compare-data` on two copies of bench/fetch's table.

Builds the Release CLI if needed, the fetch benchmark's database (bench/data/fetch_N.fdb) and a target
copy that differs in 1% of its rows (a third deleted, a third updated, a third inserted). Then times,
alternately, the comparison (script to /dev/null) against reading both tables in full with
`quillmarsh-cli query` and with `isql-fb`, and prints the medians, the ratios and the peak memory.

    bench/datacompare/run.py [--runs N] [--rows N] [--cli PATH]

--cli runs a CLI already built (a Debug one only shows how the figures scale with the rows).
"""
import argparse
import importlib.util
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
fetch_file = importlib.util.spec_from_file_location("fetch_bench", os.path.join(HERE, "..", "fetch", "run.py"))
fetch = importlib.util.module_from_spec(fetch_file)
fetch_file.loader.exec_module(fetch)


def build_target(master, target, rows):
    if os.path.exists(target):
        return
    shutil.copyfile(master, target)
    step = 300  # one row in 300 of each kind: 1% in all
    script = f"""
CONNECT '{target}' USER 'SYSDBA';
DELETE FROM ROWS_1M WHERE MOD(ID, {step}) = 1;
UPDATE ROWS_1M SET NAME = NAME || ' alterado', AMOUNT = AMOUNT + 0.01 WHERE MOD(ID, {step}) = 2;
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= {rows // step}) DO
  BEGIN
    INSERT INTO ROWS_1M VALUES ({rows} + :I, :I, :I * 0.5, 'nova ' || :I, CURRENT_TIMESTAMP, :I / 3.0e0, NULL);
    I = I + 1;
  END
END^
SET TERM ; ^
COMMIT;
"""
    subprocess.run(["isql-fb", "-q"], input=script.encode(), check=True)


def timed(cmd, ok_codes=(0,)):
    """Runs cmd with its output to /dev/null; returns (seconds, peak RSS in MB)."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
        err = proc.stderr.read()
        proc.stderr.close()
    if os.waitstatus_to_exitcode(status) not in ok_codes:
        sys.exit(f"{cmd[0]} failed: {err.decode(errors='replace')}")
    return elapsed, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--cli", help="a quillmarsh-cli already built (default: build the Release one)")
    args = parser.parse_args()
    if args.cli:
        cli = os.path.abspath(args.cli)
    else:
        fetch.build_cli()
        cli = fetch.cli_path()
    master = os.path.join(fetch.DATA, f"fetch_{args.rows}.fdb")
    target = os.path.join(fetch.DATA, f"fetch_{args.rows}_target.fdb")
    fetch.build_database(master, args.rows)
    build_target(master, target, args.rows)
    query_file = os.path.join(fetch.DATA, "fetch_query.sql")
    with open(query_file, "w") as f:
        f.write(fetch.QUERY + ";\n")

    compare_cmd = [cli, "compare-data", master, target, "--user", "SYSDBA"]
    timed(compare_cmd, (3,))  # warms the page cache
    compare, query, isql, compare_mem, query_mem = [], [], [], [], []
    for _ in range(args.runs):
        t, m = timed(compare_cmd, (3,))
        compare.append(t)
        compare_mem.append(m)
        total, peak = 0.0, 0.0
        for db in (master, target):
            t, m = timed([cli, "query", db, fetch.QUERY, "--user", "SYSDBA"])
            total += t
            peak = max(peak, m)
        query.append(total)
        query_mem.append(peak)
        total = 0.0
        for db in (master, target):
            t, _ = timed(["isql-fb", "-q", "-user", "SYSDBA", db, "-i", query_file])
            total += t
        isql.append(total)
    mc, mq, mi = statistics.median(compare), statistics.median(query), statistics.median(isql)
    print(f"rows: {args.rows} per table, 1% differing, runs: {args.runs} each, alternating")
    print(f"quillmarsh-cli compare-data:      median {mc:.3f} s, peak memory {max(compare_mem):.1f} MB")
    print(f"quillmarsh-cli query, both sides: median {mq:.3f} s, peak memory {max(query_mem):.1f} MB")
    print(f"isql-fb, both sides:              median {mi:.3f} s")
    print(f"ratio compare-data / query: {mc / mq:.2f}")
    print(f"ratio compare-data / isql-fb: {mc / mi:.2f}")


if __name__ == "__main__":
    main()
