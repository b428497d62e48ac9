#!/usr/bin/python3
"""Prints the performance targets next to the figures of one scripts/bench
run (the JSON files in RESULTS), each met or not met, misses included.
  targets.py RESULTS [--storm-only]"""
import json, os, sys

results = sys.argv[1]


def load(name):
    try:
        with open(os.path.join(results, name)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


rows = []


def target(what, figure, met):
    rows.append((what, figure, 'no figure' if met is None else ('met' if met else 'NOT MET')))


calls = load('callgrind.json') or {}
codec = load('bench_codec.json') or {}
groups = sorted({name.split('/')[0] for name in codec})
if not groups:
    target('codec faster than net-snmp', 'no figures', None)
for group in groups:
    ours, theirs = codec.get(group + '/ours'), codec.get(group + '/netsnmp')
    if ours is None or theirs is None:
        target('%s: ours faster than net-snmp' % group, 'missing', None)
        continue
    figure = '%.0f ns : %.0f ns = %.2f' % (ours, theirs, ours / theirs)
    if calls.get(group + '_ours') and calls.get(group + '_netsnmp'):
        figure += '; %d : %d instructions' % (calls[group + '_ours'], calls[group + '_netsnmp'])
    target('%s: ours faster than net-snmp' % group, figure, ours < theirs)

tick = load('bench_tick.json') or {}
ours = tick.get('tick/ours')
if ours is None:
    target('one tick\'s own work under 20 us', 'missing', None)
else:
    extra = ''
    if tick.get('tick/netsnmp'):
        extra += ', net-snmp %.0f ns (ratio %.2f)' % (tick['tick/netsnmp'], ours / tick['tick/netsnmp'])
    if calls.get('tick_ours') and calls.get('tick_netsnmp'):
        extra += '; %d : %d instructions' % (calls['tick_ours'], calls['tick_netsnmp'])
    target('one tick\'s own work under 20 us', '%.0f ns%s' % (ours, extra), ours < 20000)

mib = load('bench_mib_load.json') or {}
# The largest file the reader takes without a box: a load is one click, so
# well under a millisecond is all it needs (the bare read is shown beside it).
if mib.get('mib_load/load'):
    extra = ''
    if mib.get('mib_load/floor'):
        extra = ' (the bare read %.0f ns)' % mib['mib_load/floor']
    target('the largest MIB file loads within 1 ms', '%.0f ns%s' % (mib['mib_load/load'], extra),
           mib['mib_load/load'] < 1e6)
else:
    target('the largest MIB file loads within 1 ms', 'missing', None)

trap = load('trap_delay.json')
what = 'a trap waits at most one tick (200 ms)'
if trap:
    target(what, 'delay median %.1f ms, max %.1f ms over %d traps (wait at most %.1f ms,'
           ' handling at most %.1f ms)' % (trap['median_ms'], trap['max_ms'], trap['traps'],
                                           trap['max_wait_ms'], trap['max_handling_ms']),
           trap['max_wait_ms'] <= 200)
else:
    target(what, 'missing', None)

storms = sorted((r for n in (1000, 10000, 20000, 50000, 100000)
                 for r in (load('storm_%d.json' % n) or [])),
                key=lambda r: r['traps'])
if not storms:
    target('alarm storms', 'no figures', None)
for r in storms:
    if r['traps'] <= 20000:
        lost = r['kernel_drops'] + r['queue_drops']
        target('storm of %d: none lost, the Events list right' % r['traps'],
               '%d dropped by the kernel, %d by the queue, list %s' % (
                   r['kernel_drops'], r['queue_drops'], 'right' if r['list_right'] else 'WRONG'),
               lost == 0 and r['list_right'])
for r in storms:
    shown = '%.1f ms' % r['sentinel_ms'] if r['sentinel_ms'] >= 0 else 'never shown'
    if r['kernel_drops']:
        shown += ' (the kernel dropped %d of the burst)' % r['kernel_drops']
    target('storm of %d: the trap after it shown within 400 ms' % r['traps'], shown,
           0 <= r['sentinel_ms'] <= 400)
if storms:
    tick = max(max(r['longest_tick_ms'], r['longest_piece_ms']) for r in storms)
    target('storms: no tick (or piece between ticks) longer than 50 ms', 'longest %.1f ms' % tick,
           tick <= 50)
    wait = max(r['longest_wait_ms'] for r in storms)
    target('storms: an event (a click) waits at most 100 ms', 'longest %.1f ms' % wait, wait <= 100)
    clicked = [r for r in storms if r.get('clicks')]
    if clicked:
        click = max(r['longest_click_ms'] for r in clicked)
        target('storms: a click (press and release posted) handled within 100 ms',
               'longest %.1f ms over %d clicks' % (click, sum(r['clicks'] for r in clicked)),
               click <= 100)
for r in storms:
    if r['traps'] == 100000:
        lost = r['kernel_drops'] + r['queue_drops']
        target('storm of 100000: applied in full, the trap after it shown within 300 ms',
               '%d dropped by the kernel, %d by the queue, shown after %.1f ms' % (
                   r['kernel_drops'], r['queue_drops'], r['sentinel_ms']),
               lost == 0 and r['list_right'] and 0 <= r['sentinel_ms'] <= 300)
        target('storm of 100000: resident memory grows less than 16 MiB',
               '%.1f MiB (peak %.1f MiB)' % (r['growth_kib'] / 1024, r['peak_kib'] / 1024),
               r['growth_kib'] < 16 * 1024)
    if 'cpu_per_trap_us' in r and r['traps'] >= 20000:
        ceiling = r.get('ceiling_drain_cpu_per_trap_us', r.get('ceiling_cpu_per_trap_us', 0))
        target('storm of %d: CPU per trap over both threads at most 3 us' % r['traps'],
               '%.2f us, the dialog\'s thread %.2f (snmptrapd fast %.2f us, the ceiling %.2f us)'
               % (r['cpu_per_trap_us'], r.get('ui_cpu_per_trap_us', 0),
                  r.get('snmptrapd_cpu_per_trap_us', 0), ceiling),
               r['cpu_per_trap_us'] <= 3)
    if r.get('ceiling_drain_per_second'):
        # No target of its own: how far the program is from what the machine allows.
        rows.append(('storm of %d: applied per second, share of the ceiling' % r['traps'],
                     '%.0f of %.0f a second = %.1f %%' % (
                         r['applied_per_second'], r['ceiling_drain_per_second'],
                         100 * r['applied_per_second'] / r['ceiling_drain_per_second']),
                     'figure'))
for r in storms:
    if r['traps'] == 20000:
        target('storm of 20000: resident memory grows less than 8 MiB',
               '%.1f MiB (peak %.1f MiB)' % (r['growth_kib'] / 1024, r['peak_kib'] / 1024),
               r['growth_kib'] < 8 * 1024)
v3 = (load('storm_v3.json') or [None])[0]
if v3 is None:
    target('SNMPv3 storm of 20000 (authPriv SHA-256/AES)', 'no figures', None)
else:
    target('SNMPv3 storm of %d: none lost, the Events list right' % v3['traps'],
           '%d dropped by the kernel, %d by the queue, list %s' % (
               v3['kernel_drops'], v3['queue_drops'], 'right' if v3['list_right'] else 'WRONG'),
           v3['kernel_drops'] + v3['queue_drops'] == 0 and v3['list_right'])
    target('SNMPv3 storm of %d: the trap after it shown within 400 ms' % v3['traps'],
           '%.1f ms' % v3['sentinel_ms'] if v3['sentinel_ms'] >= 0 else 'never shown',
           0 <= v3['sentinel_ms'] <= 400)
    tick = max(v3['longest_tick_ms'], v3['longest_piece_ms'])
    target('SNMPv3 storm: no tick (or piece between ticks) longer than 50 ms',
           'longest %.1f ms' % tick, tick <= 50)
usm = load('bench_v3.json') or {}
for group in sorted({name.split('/')[0] for name in usm}):
    ours, theirs = usm.get(group + '/ours'), usm.get(group + '/netsnmp')
    if ours is not None and theirs is not None:
        target('%s: taken in (decode, verify, decrypt) faster than net-snmp' % group,
               '%.0f ns : %.0f ns = %.2f' % (ours, theirs, ours / theirs), ours < theirs)
log = load('bench_trap_log.json') or {}
what = 'trap log: a message recorded and written under 20 us'
if log.get('trap_log/record_json'):
    target(what, '%.0f ns (record alone %.0f ns); 20,000 traps: %.0f ms'
           % (log['trap_log/record_json'], log.get('trap_log/record', 0),
              20000 * log['trap_log/record_json'] / 1e6), log['trap_log/record_json'] < 20000)
else:
    target(what, 'missing', None)
what = 'trap log window of 10,000 rows: a tick\'s rows shown within 50 ms'
if log.get('trap_log/window_100_rows'):
    target(what, '100 rows %.1f ms, one row %.1f ms (without the repaint %.2f ms)'
           % (log['trap_log/window_100_rows'] / 1e6, log.get('trap_log/window_row', 0) / 1e6,
              log.get('trap_log/window_row_sync', 0) / 1e6),
           log['trap_log/window_100_rows'] < 50e6)
else:
    target(what, 'missing', None)
memory = load('trap_log_memory.json')
what = 'trap log of 10,000 messages under 8 MiB'
if memory:
    target(what, '%.1f MiB (%.0f bytes a message), its window %.1f MiB more'
           % (memory['log_kib'] / 1024, memory['log_kib'] * 1024 / memory['messages'],
              (memory['empty_window_kib'] + memory['rows_kib']) / 1024),
           memory['log_kib'] < 8 * 1024)
else:
    target(what, 'missing', None)

whole = load('whole_program.json') or {}
startup, polling = whole.get('startup'), whole.get('polling')
skipped = whole.get('skipped')
if startup:
    target('start-up within 1.3x the bare dialog', '%.1f ms : %.1f ms = %.2f'
           % (startup['ours_ms'], startup['floor_ms'], startup['ratio']), startup['ratio'] <= 1.3)
else:
    target('start-up within 1.3x the bare dialog', skipped or 'missing', None)
if polling:
    target('memory within 1.2x the bare dialog', '%.1f MiB : %.1f MiB = %.2f'
           % (polling['ours_rss_kib'] / 1024, polling['floor_rss_kib'] / 1024, polling['rss_ratio']),
           polling['rss_ratio'] <= 1.2)
    target('CPU under 1 % of a core while polling', '%.3f %% over %.0f s'
           % (polling['ours_cpu_percent'], polling['seconds']), polling['ours_cpu_percent'] < 1)
else:
    target('memory within 1.2x the bare dialog', skipped or 'missing', None)
    target('CPU under 1 % of a core while polling', skipped or 'missing', None)

if '--storm-only' in sys.argv[2:]:
    rows = [r for r in rows if r[0].startswith('storm')]
print('targets:')
width = max(len(r[0]) for r in rows)
for what, figure, verdict in rows:
    print('  %-*s  %-8s %s' % (width, what, verdict, figure))
