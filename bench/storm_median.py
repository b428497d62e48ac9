#!/usr/bin/python3
"""Folds the repeated runs of one storm burst (storm_bench --json files) into
one: every figure the median of the runs, the Events list right only when it
was right in every run, and each run's figure kept beside it for the spread.
Prints one line per burst.
  storm_median.py OUT RUN.json...
OUT gets a list of one entry, as storm_bench writes, so that targets.py reads
either."""
import json, statistics, sys

out, runs = sys.argv[1], []
for path in sys.argv[2:]:
    try:
        with open(path) as f:
            runs.extend(json.load(f))
    except (OSError, ValueError):
        pass  # a run that failed (its log says why) counts as no run
if not runs:
    print('  no run finished')
    sys.exit(0)
merged = {}
for key, value in runs[0].items():
    if isinstance(value, bool):
        merged[key] = all(r[key] for r in runs)
    elif isinstance(value, (int, float)):
        values = [r[key] for r in runs]
        merged[key] = statistics.median(values)
        merged[key + '_runs'] = values
merged['runs'] = len(runs)
with open(out, 'w') as f:
    json.dump([merged], f, indent=1)
m = merged
print('  median of %d: %d traps, shown %.1f ms, list %s, lost %g + %g, CPU %.2f us a trap'
      ' (dialog thread %.2f), applied %.0f/s, longest tick %.1f ms, piece %.1f ms,'
      ' wait %.1f ms, grew %.1f MiB | snmptrapd fast %g logged, %.2f us a trap |'
      ' ceiling %.0f/s as sent, %.0f/s reading what waits (%.2f us a trap), share %.1f %%'
      % (m['runs'], m['traps'], m['sentinel_ms'], 'right' if m['list_right'] else 'WRONG',
         m['kernel_drops'], m['queue_drops'], m['cpu_per_trap_us'],
         m.get('ui_cpu_per_trap_us', 0), m['applied_per_second'], m['longest_tick_ms'],
         m['longest_piece_ms'], m['longest_wait_ms'], m['growth_kib'] / 1024,
         m.get('snmptrapd_logged', 0), m.get('snmptrapd_cpu_per_trap_us', 0),
         m.get('ceiling_per_second', 0), m.get('ceiling_drain_per_second', 0),
         m.get('ceiling_drain_cpu_per_trap_us', 0),
         100 * m['applied_per_second'] / max(1, m.get('ceiling_drain_per_second', 0))))
