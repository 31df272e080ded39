#!/usr/bin/env python3
"""Times `quillmarsh-cli compare` on two databases of about 10,000 objects that differ in a few hundred
places: the whole run, and its shares reading each database and comparing (QM_COMPARE_TIMING). Then
times `compare --verify` (the script proved on a copy of the target) against the comparison plus a gbak
backup and restore of the target, and prints the ratio."""
import argparse
import os
import re
import statistics
import subprocess
import tempfile
import time


def schema(tables, changed):
    """The script of one database; `changed` gives the target its differences."""
    out = []
    views = tables * 2 // 3
    procs = tables * 2 // 3
    for i in range(tables):
        if changed and i % 40 == 0:
            continue  # tables the target lacks
        wide = 40 if changed and i % 12 == 0 else 60
        out.append(f"CREATE TABLE T{i} (ID INTEGER NOT NULL, NAME VARCHAR({wide}), AMOUNT NUMERIC(15,2),"
                   f" CREATED TIMESTAMP, REF_ID INTEGER, CONSTRAINT PK_T{i} PRIMARY KEY (ID));")
        out.append(f"CREATE INDEX IX_T{i}_NAME ON T{i} (NAME);")
        if changed and i % 25 == 1:
            out.append(f"ALTER INDEX IX_T{i}_NAME INACTIVE;")
        out.append(f"CREATE GENERATOR G{i};")
    for i in range(1, tables):
        if i % 3 == 0 and not (changed and (i % 40 == 0 or (i - 1) % 40 == 0)):
            out.append(f"ALTER TABLE T{i} ADD CONSTRAINT FK_T{i} FOREIGN KEY (REF_ID) REFERENCES T{i - 1} (ID);")
    for i in range(views):
        if changed and i % 40 == 0:
            continue
        cond = "ID > 1" if changed and i % 15 == 2 else "ID > 0"
        out.append(f"CREATE VIEW V{i} (ID, NAME) AS SELECT ID, NAME FROM T{i} WHERE {cond};")
    out.append("SET TERM ^ ;")
    for i in range(procs):
        if changed and i % 40 == 0:
            continue
        add = 2 if changed and i % 8 == 3 else 1
        out.append(f"CREATE PROCEDURE P{i} (X INTEGER) RETURNS (N INTEGER) AS BEGIN"
                   f" SELECT COUNT(*) + {add} FROM T{i} WHERE ID > :X INTO :N; SUSPEND; END^")
        out.append(f"CREATE TRIGGER TR{i} FOR T{i} BEFORE INSERT AS BEGIN"
                   f" IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G{i}, 1); END^")
    out.append("SET TERM ; ^")
    return "\n".join(out) + "\n"


def build(path, text):
    # Forced writes off while building: thousands of committed DDL statements would wait for the disk.
    subprocess.run(["isql-fb", "-q", "-b"], check=True, text=True,
                   input=f"CREATE DATABASE '{path}' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n")
    subprocess.run(["gfix", "-user", "SYSDBA", "-write", "async", path], check=True)
    script = path + ".sql"
    with open(script, "w") as f:
        f.write("SET AUTODDL ON;\n")
        f.write(text)
    subprocess.run(["isql-fb", "-q", "-b", "-user", "SYSDBA", "-i", script, path], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default="build/release/quillmarsh-cli")
    ap.add_argument("--tables", type=int, default=1200)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--dir", default=None, help="keep the databases here (built once)")
    ap.add_argument("--no-verify", action="store_true", help="time the comparison only")
    args = ap.parse_args()
    folder = args.dir or tempfile.mkdtemp(prefix="qm-bench-compare-")
    os.makedirs(folder, exist_ok=True)
    master = os.path.join(folder, "master.fdb")
    target = os.path.join(folder, "target.fdb")
    for path, changed in ((master, False), (target, True)):
        if not os.path.exists(path):
            t0 = time.time()
            build(path, schema(args.tables, changed))
            print(f"built {path} in {time.time() - t0:.1f} s")
    count = subprocess.run([args.cli, "query", master,
                            "select (select count(*) from rdb$relations where rdb$system_flag = 0)"
                            " + (select count(*) from rdb$relation_fields f join rdb$relations r"
                            " on r.rdb$relation_name = f.rdb$relation_name where r.rdb$system_flag = 0)"
                            " + (select count(*) from rdb$indices where rdb$system_flag = 0)"
                            " + (select count(*) from rdb$procedures where rdb$system_flag = 0)"
                            " + (select count(*) from rdb$triggers where rdb$system_flag = 0)"
                            " + (select count(*) from rdb$generators where rdb$system_flag = 0)"
                            " + (select count(*) from rdb$relation_constraints where rdb$constraint_type"
                            " in ('PRIMARY KEY', 'FOREIGN KEY')) from rdb$database"],
                           capture_output=True, text=True, check=True).stdout.split()[-1]
    print(f"objects in the master (columns included): {count}")
    totals, shares = [], []
    for _ in range(args.runs):
        env = dict(os.environ, QM_COMPARE_TIMING="1")
        t0 = time.time()
        r = subprocess.run([args.cli, "compare", master, target], capture_output=True, text=True, env=env)
        totals.append(time.time() - t0)
        if r.returncode not in (0, 3):
            raise SystemExit(r.stderr)
        shares.append(r.stderr.strip())
        statements = len(re.findall(r"[;^]\r?$", r.stdout, re.M))
    print(f"script lines ending a statement: {statements}")
    print(f"compare end to end, median of {args.runs}: {statistics.median(totals):.2f} s (goal < 5 s)")
    print("last run:", shares[-1])
    if not args.no_verify:
        verify(args, folder, master, target, statistics.median(totals))


def gbak_copy(folder, target):
    """A backup and a restore of the target with gbak, as a copy of it would be made by hand."""
    backup = os.path.join(folder, "target-bench.fbk")
    restored = os.path.join(folder, "target-bench-restored.fdb")
    for path in (backup, restored):
        if os.path.exists(path):
            os.remove(path)
    t0 = time.time()
    subprocess.run(["gbak", "-b", "-user", "SYSDBA", target, backup], check=True)
    subprocess.run(["gbak", "-c", "-user", "SYSDBA", backup, restored], check=True)
    elapsed = time.time() - t0
    os.remove(backup)
    os.remove(restored)
    return elapsed


def verify(args, folder, master, target, compare_time):
    verifies, gbaks, reports = [], [], []
    for _ in range(args.runs):
        gbaks.append(gbak_copy(folder, target))
        t0 = time.time()
        r = subprocess.run([args.cli, "compare", master, target, "--verify"], capture_output=True, text=True)
        verifies.append(time.time() - t0)
        if r.returncode not in (0, 4):
            raise SystemExit(r.stderr)
        reports.append(r)
    last = reports[-1]
    lines = [l for l in last.stderr.splitlines() if not l.startswith("    ")]
    print("last verification (exit code %d):" % last.returncode)
    for line in lines:
        print("   ", line)
    verify_time = statistics.median(verifies)
    baseline = compare_time + statistics.median(gbaks)
    print(f"gbak backup + restore of the target, median of {args.runs}: {statistics.median(gbaks):.2f} s")
    print(f"compare --verify end to end, median of {args.runs}: {verify_time:.2f} s")
    print(f"ratio verify / (compare + gbak backup and restore): {verify_time / baseline:.2f} (goal < 3)")


if __name__ == "__main__":
    main()
