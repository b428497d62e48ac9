#!/usr/bin/python3
"""The whole program against the floor (bench/floor_dialog: a bare Qt dialog
with the same controls, built the same way).

  start-up   time from starting the process to its first paint of the dialog,
             median over RUNS starts of each, alternating (plain `agentmon`,
             no options; `floor_dialog`, no rows);
  polling    resident memory and CPU share of the program while it polls the
             99 GET items of bench/poll99.csv from a real snmpd on 127.0.0.1
             for SECONDS, against the floor showing the same 99 rows, idle.

The program is its benchmarks' build (bench/agentmon_bench: the program's own
objects and a first-paint hook, bench/ShownHook.cpp). Both programs report
their first paint on stdout through the environment variable
AGENTMON_BENCH_SHOWN, which also makes the program press Connect for the
polling run. Only 127.0.0.1 is ever contacted.
Figures only; nothing here passes or fails on speed.
  whole_program.py --program P --floor F --mib CSV [--runs N] [--seconds S]
                   [--platform xcb|offscreen] [--json OUT]
"""
import argparse, json, os, shlex, signal, socket, statistics, subprocess, sys, tempfile, time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(('127.0.0.1', 0))
    port = s.getsockname()[1]
    s.close()
    return port


def hostname_is_local():
    # The program looks its host name up at start-up; from /etc/hosts that
    # asks no name server, which a benchmark must not do.
    name = socket.gethostname()
    try:
        with open('/etc/hosts') as hosts:
            for line in hosts:
                fields = line.split('#', 1)[0].split()
                if len(fields) > 1 and name in fields[1:]:
                    return True
    except OSError:
        pass
    return False


def program_env(platform, shown):
    env = {k: v for k, v in os.environ.items()
           if k not in ('AGENTMON_COMMUNITY', 'AGENTMON_BENCH_SHOWN', 'QT_QPA_PLATFORM')}
    env['QT_QPA_PLATFORM'] = platform
    env['AGENTMON_BENCH_SHOWN'] = shown
    env.setdefault('XDG_RUNTIME_DIR', tempfile.gettempdir())
    return env


def wait_shown(process, started_ns, limit=20.0):
    """Milliseconds from `started_ns` to the first paint the process reports."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            break
        if line.startswith(b'agentmon-shown '):
            return (int(line.split()[1]) - started_ns) / 1e6
    raise RuntimeError('%s did not report its first paint' % process.args[0])


def start_once(cmd, env):
    started = time.monotonic_ns()
    process = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    try:
        shown = wait_shown(process, started)
        process.wait(timeout=20)
        ended = (time.monotonic_ns() - started) / 1e6
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return shown, ended


def proc_cpu_seconds(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def proc_kib(pid, key):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith(key + ':'):
                return int(line.split()[1])
    return 0


class Agent:
    """snmpd with examples/snmpd.conf.in on a free loopback port, as scripts/demo starts it."""

    def __init__(self):
        self.state = tempfile.mkdtemp(prefix='agentmon-bench-')
        os.makedirs(os.path.join(self.state, 'cert_indexes'))
        self.env = dict(os.environ, SNMPCONFPATH=self.state, SNMP_PERSISTENT_DIR=self.state, MIBS='')
        self.port = free_port()
        with open(os.path.join(ROOT, 'examples', 'snmpd.conf.in')) as f:
            conf = f.read().replace('@AGENT_PORT@', str(self.port)).replace('@STATE_DIR@', self.state)
        path = os.path.join(self.state, 'snmpd.conf')
        with open(path, 'w') as f:
            f.write(conf)
        self.process = subprocess.Popen(
            ['snmpd', '-f', '-C', '-c', path, '-Lf', os.path.join(self.state, 'snmpd.log'),
             '-p', os.path.join(self.state, 'snmpd.pid')],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if self.get('1.3.6.1.2.1.1.5.0') is not None:
                return
            time.sleep(0.2)
        self.stop()
        raise RuntimeError('snmpd did not start')

    def get(self, oid):
        result = subprocess.run(['snmpget', '-v', '2c', '-c', 'harbor', '-r', '0', '-t', '0.3', '-On',
                                 '-Oqv', '127.0.0.1:%d' % self.port, oid],
                                env=self.env, capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        subprocess.run(['rm', '-rf', self.state])


def ratio(a, b):
    return a / b if b else None


def show_ratio(value):
    return 'n/a' if value is None else '%.2f' % value


def measure_startup(args):
    program, floor = [args.program], [args.floor]
    env = program_env(args.platform, 'exit')
    for cmd in (program, floor):  # the first starts fill the page cache
        start_once(cmd, env)
    ours, bare, ours_total, bare_total = [], [], [], []
    for _ in range(args.runs):
        shown, total = start_once(program, env)
        ours.append(shown)
        ours_total.append(total)
        shown, total = start_once(floor, env)
        bare.append(shown)
        bare_total.append(total)
    result = {
        'runs': args.runs,
        'ours_ms': statistics.median(ours), 'floor_ms': statistics.median(bare),
        'ours_exit_ms': statistics.median(ours_total), 'floor_exit_ms': statistics.median(bare_total),
    }
    result['ratio'] = ratio(result['ours_ms'], result['floor_ms'])
    command = 'AGENTMON_BENCH_SHOWN=exit QT_QPA_PLATFORM=%s' % args.platform
    print('  start-up to the dialog shown, median of %d (process start to first paint):' % args.runs)
    print('    agentmon      %8.1f ms   [%s %s]' % (result['ours_ms'], command, args.program))
    print('    floor         %8.1f ms   [%s %s]' % (result['floor_ms'], command, args.floor))
    print('    ratio agentmon : floor = %s   (to the process\'s end, after closing: %.1f ms : %.1f ms)'
          % (show_ratio(result['ratio']), result['ours_exit_ms'], result['floor_exit_ms']))
    return result


def measure_polling(args):
    agent = Agent()
    ours = bare = None
    try:
        trap_port = free_port()
        program = [args.program, '--target', '127.0.0.1', '--mib', args.mib,
                   '--agent-port', str(agent.port), '--trap-port', str(trap_port)]
        floor = [args.floor, args.mib]
        started = time.monotonic_ns()
        ours = subprocess.Popen(program, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                env=program_env(args.platform, 'connect'))
        bare = subprocess.Popen(floor, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                env=program_env(args.platform, 'report'))
        wait_shown(ours, started)
        wait_shown(bare, started)
        time.sleep(5)  # past the first round of answers
        before = int(agent.get('1.3.6.1.2.1.11.15.0') or 0)  # snmpInGetRequests
        cpu0 = (proc_cpu_seconds(ours.pid), proc_cpu_seconds(bare.pid))
        wall0 = time.monotonic()
        peak = [0, 0]
        while time.monotonic() - wall0 < args.seconds:
            time.sleep(1)
            peak = [max(peak[0], proc_kib(ours.pid, 'VmRSS')), max(peak[1], proc_kib(bare.pid, 'VmRSS'))]
        wall = time.monotonic() - wall0
        cpu1 = (proc_cpu_seconds(ours.pid), proc_cpu_seconds(bare.pid))
        rss = (proc_kib(ours.pid, 'VmRSS'), proc_kib(bare.pid, 'VmRSS'))
        hwm = (proc_kib(ours.pid, 'VmHWM'), proc_kib(bare.pid, 'VmHWM'))
        after = int(agent.get('1.3.6.1.2.1.11.15.0') or 0)
        alive = ours.poll() is None and bare.poll() is None
    finally:
        for p in (ours, bare):
            if p is not None and p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        agent.stop()
    if not alive:
        raise RuntimeError('a program ended during the polling run')
    cpu = [100.0 * (cpu1[i] - cpu0[i]) / wall for i in range(2)]
    result = {
        'seconds': wall, 'requests': after - before - 1,
        'ours_rss_kib': rss[0], 'floor_rss_kib': rss[1], 'ours_peak_kib': max(peak[0], rss[0]),
        'floor_peak_kib': max(peak[1], rss[1]), 'ours_hwm_kib': hwm[0], 'floor_hwm_kib': hwm[1],
        'ours_cpu_percent': cpu[0], 'floor_cpu_percent': cpu[1],
    }
    result['rss_ratio'] = ratio(rss[0], rss[1])
    result['cpu_ratio'] = ratio(cpu[0], cpu[1])
    print('  polling the 99 GET items of %s from snmpd on 127.0.0.1 for %.0f s'
          ' (%d GetRequests reached the agent):'
          % (os.path.relpath(args.mib, ROOT), wall, result['requests']))
    print('    [AGENTMON_BENCH_SHOWN=connect QT_QPA_PLATFORM=%s %s]'
          % (args.platform, ' '.join(shlex.quote(a) for a in program)))
    print('    [AGENTMON_BENCH_SHOWN=report QT_QPA_PLATFORM=%s %s]'
          % (args.platform, ' '.join(shlex.quote(a) for a in floor)))
    print('    resident memory at the end: agentmon %.1f MiB (peak %.1f), floor %.1f MiB (peak %.1f);'
          ' ratio %s' % (rss[0] / 1024, result['ours_peak_kib'] / 1024, rss[1] / 1024,
                         result['floor_peak_kib'] / 1024, show_ratio(result['rss_ratio'])))
    print('    CPU (user + system, all threads, /proc/PID/stat): agentmon %.3f %% of a core,'
          ' floor %.3f %%; ratio %s' % (cpu[0], cpu[1], show_ratio(result['cpu_ratio'])))
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', required=True)
    parser.add_argument('--floor', required=True)
    parser.add_argument('--mib', required=True)
    parser.add_argument('--runs', type=int, default=20)
    parser.add_argument('--seconds', type=float, default=60)
    parser.add_argument('--platform', default='offscreen')
    parser.add_argument('--json')
    args = parser.parse_args()
    args.mib = os.path.abspath(args.mib)
    results = {'platform': args.platform}
    if not hostname_is_local():
        reason = ('the host name %s is not in /etc/hosts, so the program\'s start-up would ask a '
                  'name server' % socket.gethostname())
        print('  whole program: skipped: ' + reason)
        results['skipped'] = reason
    else:
        results['startup'] = measure_startup(args)
        results['polling'] = measure_polling(args)
    if args.json:
        with open(args.json, 'w') as f:
            json.dump(results, f, indent=1)


if __name__ == '__main__':
    try:
        main()
    except RuntimeError as error:
        print('  whole program: error: %s' % error)
        sys.exit(1)
