#!/usr/bin/env python3
"""Fetch benchmark: `quillmarsh-cli query` against `isql-fb` reading the same 1,000,000 rows.

Builds the Release CLI if needed and the database once (bench/data/fetch.fdb, embedded engine), then
runs both tools alternately with their output to /dev/null and prints the medians, the ratio
(ours / isql) and the peak memory of each.

    bench/fetch/run.py [--runs N] [--rows N]
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "bench", "data")
RELEASE = os.path.join(ROOT, "build", "release")


def cli_path():
    for candidate in (os.path.join(RELEASE, "quillmarsh-cli"), os.path.join(RELEASE, "src", "quillmarsh-cli")):
        if os.path.exists(candidate):
            return candidate
    sys.exit("quillmarsh-cli was not built")
QUERY = "SELECT ID, BIG, AMOUNT, NAME, STAMP, RATIO, NOTE FROM ROWS_1M"


def build_cli():
    subprocess.run(["cmake", "-S", ROOT, "-B", os.path.join(ROOT, "build", "release"),
                    "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", os.path.join(ROOT, "build", "release"), "--target", "quillmarsh-cli",
                    "--parallel", str(os.cpu_count() or 2)], check=True, stdout=subprocess.DEVNULL)


def build_database(path, rows):
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    script = f"""
SET SQL DIALECT 3;
CREATE DATABASE '{path}' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;
CREATE TABLE ROWS_1M (ID INTEGER NOT NULL PRIMARY KEY, BIG BIGINT, AMOUNT NUMERIC(15,2),
  NAME VARCHAR(60) CHARACTER SET UTF8, STAMP TIMESTAMP, RATIO DOUBLE PRECISION, NOTE BLOB SUB_TYPE TEXT);
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= {rows}) DO
  BEGIN
    INSERT INTO ROWS_1M VALUES (:I, :I * 1000003, :I * 1.37, 'Nome número ' || :I || ' — ação',
      DATEADD(:I SECOND TO TIMESTAMP '2020-01-01 00:00:00'), :I / 7.0e0,
      IIF(MOD(:I, 100) = 0, 'nota curta ' || :I, NULL));
    I = I + 1;
  END
END^
SET TERM ; ^
COMMIT;
"""
    subprocess.run(["isql-fb", "-q"], input=script.encode(), check=True)


def timed(cmd):
    """Runs cmd with its output to /dev/null; returns (seconds, peak RSS in MB)."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
        err = proc.stderr.read()
        proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{cmd[0]} failed: {err.decode(errors='replace')}")
    return elapsed, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--rows", type=int, default=1_000_000)
    args = parser.parse_args()
    build_cli()
    path = os.path.join(DATA, f"fetch_{args.rows}.fdb")
    build_database(path, args.rows)
    query_file = os.path.join(DATA, "fetch_query.sql")
    with open(query_file, "w") as f:
        f.write(QUERY + ";\n")
    ours_cmd = [cli_path(), "query", path, QUERY, "--user", "SYSDBA"]
    isql_cmd = ["isql-fb", "-q", "-user", "SYSDBA", path, "-i", query_file]
    timed(ours_cmd)  # warm the page cache
    ours, isql, ours_mem, isql_mem = [], [], [], []
    for _ in range(args.runs):
        t, m = timed(ours_cmd)
        ours.append(t)
        ours_mem.append(m)
        t, m = timed(isql_cmd)
        isql.append(t)
        isql_mem.append(m)
    mo, mi = statistics.median(ours), statistics.median(isql)
    print(f"rows: {args.rows}, runs: {args.runs} each, alternating")
    print(f"quillmarsh-cli query: median {mo:.3f} s, peak memory {max(ours_mem):.1f} MB")
    print(f"isql-fb:              median {mi:.3f} s, peak memory {max(isql_mem):.1f} MB")
    print(f"ratio (ours / isql): {mo / mi:.2f}")


if __name__ == "__main__":
    main()
