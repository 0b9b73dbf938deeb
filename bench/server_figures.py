"""The network server's figures from Google Benchmark's results
(BM_ServerThousandRooms in benchmarks.json), written into BENCHMARKS.md as its
section "The network server", before the web page's (bench/window_figures.py
writes what comes before, bench/network_figures.py and bench/web_figures.mjs
the sections after it).

    python3 server_figures.py BENCHMARKS.json BENCHMARKS.md
"""
import datetime
import json
import os
import sys

SECTION = "## The network server"
WEB_SECTION = "## The web page"


def rows(run):
    rooms = int(run["rooms"])
    return [
        (f"Rooms of two players and two watchers each on the server's one event loop, in real time for "
         f"{run['real_time']:.0f} s (the host pressing Enter every 2 s)",
         f"{rooms:,} rooms, {int(run['connections']):,} connections, {int(run['room_processes']):,} room processes",
         "at least 1,000 rooms, keeping up (the latency below)",
         rooms >= 1000 and int(run["connections"]) >= 4 * rooms and 0 <= run["p99_added_ms"] <= 5),
        ("Added latency: each `# known T` after the earliest that client saw, at the 99th percentile (median)",
         f"{run['p99_added_ms']:.2f} ms ({run['median_added_ms']:.2f} ms)", "at most 5 ms",
         0 <= run["p99_added_ms"] <= 5),
        ("The server's processor use (its thread and what the kernel does for it)",
         f"{run['server_core_percent']:.0f} % of one core", "at most one core", run["server_core_percent"] <= 100),
        ("Memory per room: the room process's proportional set; the heap of the server and its load clients",
         f"{run['room_process_pss_kib']:.0f} KiB; {run['heap_kib_per_room']:.1f} KiB", "stated", True),
        ("Bytes a player receives a second (the WebSocket payload and frame headers; fewer when the rooms "
         "fall behind)",
         f"{run['player_bytes_per_second']:.0f} B/s", "under 1 KB/s", run["player_bytes_per_second"] < 1000),
    ]


def main():
    results, page = sys.argv[1:3]
    with open(results) as f:
        runs = [run for run in json.load(f)["benchmarks"] if run["name"].startswith("BM_ServerThousandRooms")]
    if not runs:
        sys.exit(f"no BM_ServerThousandRooms in {results}")
    lines = [SECTION, "",
             "Measured by `make bench` (`bench/server_bench.cpp`): the server in the benchmark's process on "
             "127.0.0.1, the load's clients on four threads of their own beside it (Beast WebSocket clients), "
             "a room opened every 5 ms, each room's game in its own `turfwick-headless --room`; "
             f"measured on {datetime.date.today().isoformat()}, load average {os.getloadavg()[0]:.2f} at the end.", "",
             "| Figure | Measured | Goal | |", "|---|---|---|---|"]
    lines += [f"| {figure} | {measured} | {goal} | {'met' if met else 'MISSED'} |"
              for figure, measured, goal, met in rows(runs[0])]
    lines += ["",
              "What a room costs the server: a `# known T` to each player every other tick (one tick ahead of "
              "its clock) and to each watcher every fourth, and its process only for the ticks that need it (a digest every 18 "
              "ticks, keys). The rooms tick in sixteen turns spread over the tick, so their lines never go out "
              "all at once. On loopback the server's thread also does the kernel's delivery of each line to its "
              "client, which on a network the clients' machines do. The marks that wait for a room's process (a "
              "digest, keys: about one in six of a player's) are what a loaded machine delays: with other builds "
              "running beside the benchmark the 99th percentile was seen at 11 ms. "
              "`TURFWICK_BENCH_ROOMS=N build/turfwick_bench --benchmark_filter=Server` measures N rooms instead."]
    with open(page) as f:
        text = f.read()
    before, after = text, ""
    if SECTION in text:
        before = text[:text.index(SECTION)]
        rest = text[text.index(SECTION) + len(SECTION):]
        # Only its own section: the ones after it are other scripts'.
        after = rest[rest.index("\n## ") + 1:] if "\n## " in rest else ""
    elif WEB_SECTION in text:
        before, after = text[:text.index(WEB_SECTION)], text[text.index(WEB_SECTION):]
    with open(page, "w") as f:
        f.write(before.rstrip("\n") + "\n\n" + "\n".join(lines) + "\n" + ("\n" + after if after else ""))
    for figure, measured, _, met in rows(runs[0]):
        print(f"{'met   ' if met else 'MISSED'} {figure}: {measured}")


if __name__ == "__main__":
    main()
