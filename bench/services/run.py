#!/usr/bin/env python3
"""Backup and restore benchmark: `quillmarsh-cli backup/restore` against `gbak` on the same database.

Uses bench/fetch's 1,000,000-row database (built once, embedded engine) and the Release CLI. Each round
runs, alternately, our backup and gbak's, then our restore and gbak's into fresh files, and prints the
medians and the ratios (ours / gbak):

- embedded: both in this machine's process, on the bare path (`gbak -b` / `gbak -c`);
- server: both through the local server's service manager (`gbak -se localhost:service_mgr`), which
  reads and writes the files on the server side, as our commands do for "server:path".

    bench/services/run.py [--runs N] [--rows N] [--modes embedded,server] [--password P] [--cli PATH]

The server's SYSDBA password is taken from --password, ISC_PASSWORD or
/etc/firebird/3.0/SYSDBA.password.
"""
import argparse
import importlib.util
import os
import re
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# The fetch benchmark's database, its build and its timer.
_spec = importlib.util.spec_from_file_location("fetch_bench", os.path.join(ROOT, "bench", "fetch", "run.py"))
fetch = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(fetch)


def server_password(given):
    if given:
        return given
    if os.environ.get("ISC_PASSWORD"):
        return os.environ["ISC_PASSWORD"]
    try:
        with open("/etc/firebird/3.0/SYSDBA.password") as f:
            match = re.search(r'^ISC_PASSWORD="?([^"\n]*)"?$', f.read(), re.M)
            return match.group(1) if match else ""
    except OSError:
        return ""


def remove(*paths):
    for p in paths:
        if os.path.exists(p):
            os.remove(p)


def commands(mode, cli, db, password):
    """Ours and gbak's backup and restore commands of one mode; {fbk} and {target} are filled per run.
    Through a service manager gbak names files by their server paths, as the bare paths here are."""
    credentials = ["-user", "SYSDBA"] + (["-password", password] if password else [])
    ours_credentials = ["--user", "SYSDBA"] + (["--password", password] if password else [])
    prefix = "" if mode == "embedded" else "localhost:"
    gbak = ["gbak"] + credentials + (["-se", "localhost:service_mgr"] if mode == "server" else [])
    return {
        "backup": ([cli, "backup", prefix + db, "{fbk}"] + ours_credentials, gbak + ["-b", db, "{fbk}"]),
        "restore": ([cli, "restore", "{fbk}", prefix + "{target}"] + ours_credentials,
                    gbak + ["-c", "{fbk}", "{target}"]),
    }


def fill(cmd, **values):
    return [part.format(**values) for part in cmd]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--modes", default="embedded,server")
    parser.add_argument("--password", default="")
    parser.add_argument("--cli", default="", help="this quillmarsh-cli instead of the Release build")
    args = parser.parse_args()
    if not args.cli:
        fetch.build_cli()
    cli = args.cli or fetch.cli_path()
    db = os.path.join(fetch.DATA, f"fetch_{args.rows}.fdb")
    fetch.build_database(db, args.rows)
    password = server_password(args.password)
    work = os.path.join(fetch.DATA, "services")
    os.makedirs(work, exist_ok=True)
    os.chmod(work, 0o777)  # the server may run as another user
    size = os.path.getsize(db) / 1e6
    print(f"database: {args.rows} rows, {size:.0f} MB; runs: {args.runs} each, alternating")
    for mode in args.modes.split(","):
        cmds = commands(mode, cli, db, password if mode == "server" else "")
        times = {key: ([], []) for key in cmds}
        ours_fbk, gbak_fbk = os.path.join(work, "ours.fbk"), os.path.join(work, "gbak.fbk")
        ours_fdb, gbak_fdb = os.path.join(work, "ours.fdb"), os.path.join(work, "gbak.fdb")
        for _ in range(args.runs):
            remove(ours_fbk, gbak_fbk)
            ours, theirs = cmds["backup"]
            times["backup"][0].append(fetch.timed(fill(ours, fbk=ours_fbk))[0])
            times["backup"][1].append(fetch.timed(fill(theirs, fbk=gbak_fbk))[0])
            remove(ours_fdb, gbak_fdb)
            ours, theirs = cmds["restore"]
            times["restore"][0].append(fetch.timed(fill(ours, fbk=gbak_fbk, target=ours_fdb))[0])
            times["restore"][1].append(fetch.timed(fill(theirs, fbk=gbak_fbk, target=gbak_fdb))[0])
        remove(ours_fbk, gbak_fbk, ours_fdb, gbak_fdb)
        for key, (ours, theirs) in times.items():
            mo, mg = statistics.median(ours), statistics.median(theirs)
            print(f"{mode:8} {key:7}: quillmarsh-cli {mo:7.2f} s, gbak {mg:7.2f} s, ratio {mo / mg:.2f}")


if __name__ == "__main__":
    sys.exit(main())
