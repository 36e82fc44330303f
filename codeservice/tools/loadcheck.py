#!/usr/bin/env python3
"""Load and abuse figures for motovia-codeservice, against 127.0.0.1 only.

    codeservice/tools/loadcheck.py --service build/release/codeservice/motovia-codeservice

Starts the service itself (on SQLite books in a scratch folder, and on a PostgreSQL server it
starts as well, when the server binaries are installed), runs each scenario with its own time
bound, and prints one table row per figure. Clients spread over addresses of 127.0.0.0/8 the
way players come from many addresses, so the service runs with its default limits. Exit
status 1 when a figure misses what it should show.
"""
import argparse
import asyncio
import json
import os
import pwd
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROWS = []


def row(name, measured, wanted, ok):
    ROWS.append((name, measured, wanted, ok))
    print(f"{'ok ' if ok else 'BAD'} {name}: {measured} (wanted: {wanted})", flush=True)


def address(group, i):
    """The i-th client address of a group: 127.<group>.<i // 250>.<1 + i % 250>."""
    return f"127.{group}.{i // 250}.{1 + i % 250}"


class Service:
    def __init__(self, binary, db, scratch, extra=()):
        self.binary, self.db, self.scratch, self.extra = binary, db, scratch, list(extra)
        self.proc = None
        self.port = 0

    def start(self, port=0):
        self.log = tempfile.NamedTemporaryFile(dir=self.scratch, delete=False, prefix="out")
        self.err = tempfile.NamedTemporaryFile(dir=self.scratch, delete=False, prefix="err")
        self.proc = subprocess.Popen(
            [self.binary, "--db", self.db, "--host", "127.0.0.1", "--port", str(port)] + self.extra,
            stdout=self.log, stderr=self.err, stdin=subprocess.DEVNULL)
        end = time.time() + 20
        while time.time() < end:
            with open(self.log.name) as f:
                first = f.readline()
            if first.startswith("listening on 127.0.0.1:"):
                self.port = int(first.strip().rsplit(":", 1)[1])
                return self
            if self.proc.poll() is not None:
                break
            time.sleep(0.01)
        raise RuntimeError("the service did not start: " + open(self.err.name).read())

    def served_ms(self):
        """The service's own time for each request, from its access log."""
        times = []
        with open(self.log.name) as f:
            for line in f:
                if line.endswith("ms\n") and " GET " in line:
                    times.append(float(line.rsplit(" ", 1)[1][:-3]))
        return times

    def rss_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def kill(self):
        self.proc.kill()
        self.proc.wait()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.kill()


def tool(binary, db, *args):
    done = subprocess.run([binary, "--db", db] + list(args), capture_output=True, text=True,
                          timeout=60)
    if done.returncode != 0:
        raise RuntimeError(f"{args[0]}: {done.stderr}")
    return done.stdout


async def get(port, target, source="127.0.0.1", timeout=30, headers=""):
    """One request on its own connection: (status, body, seconds); status 0 when none came."""
    start = time.perf_counter()
    writer = None
    try:
        reader, writer = await asyncio.wait_for(
            asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0)), timeout)
        writer.write(f"GET {target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n{headers}\r\n"
                     .encode())
        data = await asyncio.wait_for(reader.read(-1), timeout)
        head, _, body = data.partition(b"\r\n\r\n")
        status = int(head.split(b" ", 2)[1]) if head.startswith(b"HTTP/1.1 ") else 0
        return status, body.decode(errors="replace"), time.perf_counter() - start
    except (OSError, asyncio.TimeoutError, ValueError, IndexError):
        return 0, "", time.perf_counter() - start
    finally:
        if writer:
            writer.close()


def claim(code):
    return f"/android-codes?game=vkd&write=1&code={code}"


READ = "/android-codes-return?game=vkd&rand=7"


def tally(results):
    counts = {}
    for status, _, _ in results:
        counts[status] = counts.get(status, 0) + 1
    return ", ".join(f"{n}x{s}" for s, n in sorted(counts.items()))


# ------------------------------------------------------------------------------- scenarios

async def claims_of_one_code(ports, count, label, group):
    """`count` players claim one code at once, ten to an address, spread over `ports`."""
    tasks = [get(ports[i % len(ports)], claim(label), address(group, i // 10))
             for i in range(count)]
    results = await asyncio.gather(*tasks)
    paid = sum(1 for s, _, _ in results if s == 200)
    used = sum(1 for s, _, _ in results if s == 409)
    return paid, used, results


async def scenario_claims(binary, scratch):
    db = os.path.join(scratch, "one.sqlite")
    for n in (50, 500):
        tool(binary, db, "add", f"ONE{n}", "500")
    service = Service(binary, db, scratch).start()
    try:
        for n in (50, 500):
            paid, used, results = await claims_of_one_code([service.port], n, f"ONE{n}",
                                                           10 + n % 7)
            row(f"{n} concurrent claims of one code (SQLite)", tally(results),
                f"1x200, {n - 1}x409", paid == 1 and used == n - 1)
    finally:
        service.stop()


async def scenario_guessing(binary, scratch):
    db = os.path.join(scratch, "guess.sqlite")
    tool(binary, db, "add", "GUESS", "500")
    service = Service(binary, db, scratch).start()
    try:
        # One after another, as a guessing script would (at once, most would meet the cap on
        # connections from one address first).
        results = [await get(service.port, claim(f"G{i:03d}"), "127.0.0.1") for i in range(100)]
        limited = sum(1 for s, _, _ in results if s == 429)
        row("100 guessed codes from one address in a second", tally(results),
            "10x404, 90x429", limited == 90)
    finally:
        service.stop()


async def scenario_reads(binary, scratch):
    db = os.path.join(scratch, "reads.sqlite")
    tool(binary, db, "add", "READ", "500")
    service = Service(binary, db, scratch).start()
    try:
        start = time.perf_counter()
        results = await asyncio.gather(
            *[get(service.port, READ, address(20, i // 10)) for i in range(1000)])
        wall = time.perf_counter() - start
        times = sorted(t for _, _, t in results)
        ok = sum(1 for s, b, _ in results if s == 200 and b == "READ.500")
        inside = sorted(service.served_ms())
        row("1,000 concurrent reads", f"{ok} x 200 'READ.500', all answered {wall:.2f} s after "
            f"the first was sent; at the client median {1000 * statistics.median(times):.1f} ms "
            f"(the client's own queue), in the service median {statistics.median(inside):.2f} "
            f"ms, max {inside[-1]:.2f} ms", "1,000 x 200", ok == 1000)
    finally:
        service.stop()


async def run_attacker(port, source, stop, opened, behave):
    """One attacker's socket: `behave(reader, writer)` until the service cuts it off, then
    the same again on a new connection, until `stop`."""
    while not stop.is_set():
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port,
                                                           local_addr=(source, 0))
        except OSError:
            await asyncio.sleep(0.2)
            continue
        opened[0] += 1
        try:
            await behave(reader, writer, stop)
        except (OSError, ConnectionError):
            pass
        finally:
            writer.close()


async def idle(reader, writer, stop):
    """Sends nothing and waits to be closed."""
    done = asyncio.ensure_future(reader.read(1))
    stopped = asyncio.ensure_future(stop.wait())
    await asyncio.wait([done, stopped], return_when=asyncio.FIRST_COMPLETED)
    done.cancel()
    stopped.cancel()


async def slow(reader, writer, stop):
    """Drips one header line every 2 s."""
    writer.write(b"GET /android-codes-return?game=vkd&rand=1 HTTP/1.1\r\n")
    i = 0
    while not stop.is_set() and not reader.at_eof():
        try:
            await asyncio.wait_for(stop.wait(), 2)
        except asyncio.TimeoutError:
            pass
        writer.write(f"X-Slow-{i}: {i}\r\n".encode())
        await writer.drain()
        i += 1


async def scenario_idle_and_slow(binary, scratch):
    db = os.path.join(scratch, "idle.sqlite")
    tool(binary, db, "add", "IDLE", "500")
    service = Service(binary, db, scratch).start()
    stop = asyncio.Event()
    idle_opened, slow_opened = [0], [0]
    try:
        attackers = [asyncio.ensure_future(
            run_attacker(service.port, address(30, i), stop, idle_opened, idle)) for i in range(1000)]
        attackers += [asyncio.ensure_future(
            run_attacker(service.port, address(31, i), stop, slow_opened, slow)) for i in range(200)]
        await asyncio.sleep(1.5)
        held = idle_opened[0] + slow_opened[0]
        times = []
        statuses = []
        # Real players' reads and claims for 12 s, through the service's deadlines closing and
        # the attackers opening again.
        for i in range(120):
            target = READ if i % 4 else claim("NOPE")
            status, _, seconds = await get(service.port, target, address(40, i // 10), 5)
            statuses.append(status)
            times.append(seconds)
            await asyncio.sleep(0.1)
        stop.set()
        for attacker in attackers:
            attacker.cancel()
        await asyncio.gather(*attackers, return_exceptions=True)
        median = 1000 * statistics.median(times)
        served = sum(1 for s in statuses if s in (200, 404))
        row("1,000 idle + 200 slow sockets, 120 real requests over 12 s",
            f"{held} attacker sockets open at the start ({idle_opened[0] + slow_opened[0]} "
            f"opened in all); {served}/120 served, median {median:.1f} ms, "
            f"max {1000 * max(times):.1f} ms", "all served, median < 50 ms",
            served == 120 and median < 50)
    finally:
        service.stop()


async def declared_body(port, method, seconds=5):
    """Declares 1 GB and sends as fast as the service takes it, reading any answer meanwhile;
    bytes sent and the answer's status."""
    reader, writer = await asyncio.open_connection("127.0.0.1", port)
    writer.write(f"{method} /android-codes-return?game=vkd&rand=1 HTTP/1.1\r\nHost: x\r\n"
                 f"Content-Length: 1073741824\r\n\r\n".encode())

    async def answer():
        try:
            data = await asyncio.wait_for(reader.read(4096), seconds + 2)
            return int(data.split(b" ", 2)[1]) if data.startswith(b"HTTP/1.1 ") else 0
        except (OSError, ConnectionError, asyncio.TimeoutError, ValueError, IndexError):
            return 0

    status = asyncio.ensure_future(answer())
    chunk = b"x" * 65536
    sent = 0
    end = time.time() + seconds
    try:
        while time.time() < end and sent < 1 << 30:
            writer.write(chunk)
            await asyncio.wait_for(writer.drain(), 1)
            sent += len(chunk)
    except (OSError, ConnectionError, asyncio.TimeoutError):
        pass
    result = await status
    writer.close()
    return sent, result


async def scenario_big_body(binary, scratch):
    db = os.path.join(scratch, "body.sqlite")
    tool(binary, db, "add", "BODY", "500")
    service = Service(binary, db, scratch).start()
    try:
        await asyncio.gather(*[get(service.port, READ, address(50, i // 10)) for i in range(100)])
        before = service.rss_kib()
        results = []
        for method in ("GET", "POST"):
            for _ in range(3):
                results.append((method,) + await declared_body(service.port, method))
        after = service.rss_kib()
        statuses = sorted(set(f"{m} {s}" for m, _, s in results))
        most = max(sent for _, sent, _ in results)
        row("1 GB declared body (GET and POST, 3 each)",
            f"RSS {before} KiB before, {after} KiB after; answers {', '.join(statuses)}; "
            f"at most {most / 1e6:.1f} MB got out of the client before the cut",
            "memory flat; 400 on GET, 413 on POST", after - before < 4096 and
            statuses == ["GET 400", "POST 413"])
    finally:
        service.stop()


async def claims_during_kill(services, codes, kill_index, label):
    """Claims every code once, ten to an address, and kills -9 one service part way."""
    acked = set()
    answered = [0]
    sem = asyncio.Semaphore(200)

    async def one(i, code):
        async with sem:
            service = services[i % len(services)]
            status, body, _ = await get(service.port, claim(code), address(60, i // 10), 10)
            answered[0] += 1
            if status == 200:
                acked.add(code)

    async def killer():
        while answered[0] < len(codes) // 3:
            await asyncio.sleep(0.001)
        services[kill_index].kill()

    await asyncio.gather(killer(), *[one(i, c) for i, c in enumerate(codes)])
    return acked


def used_codes(binary, db):
    used = set()
    for line in tool(binary, db, "list").splitlines():
        code, _, state = line.split("\t")
        if state == "used":
            used.add(code)
    return used


async def check_after_kill(binary, db, services, codes, acked, label):
    used = used_codes(binary, db)
    lost = acked - used
    # Every code again, through the instances now running: an acknowledged code must never pay
    # a second time; a code no one was told about pays now, once.
    again = await asyncio.gather(*[get(services[i % len(services)].port, claim(c),
                                       address(70, i // 10), 10) for i, c in enumerate(codes)])
    twice = sum(1 for c, (s, _, _) in zip(codes, again) if s == 200 and c in acked)
    paid_now = {c for c, (s, _, _) in zip(codes, again) if s == 200}
    unanswered = sum(1 for s, _, _ in again if s not in (200, 409))
    burnt = len((used & set(codes)) - acked)
    row(f"kill -9 during 1,000 claims ({label})",
        f"{len(acked)} acknowledged; {len(lost)} of them lost; {twice} paid "
        f"twice; {burnt} marked used but unacknowledged (the claim's answer died with the "
        f"process); after restart {len(paid_now)} paid once, {unanswered} unanswered",
        "0 lost, 0 paid twice", not lost and twice == 0 and unanswered == 0 and
        len(acked) + burnt + len(paid_now) == len(codes))


async def scenario_kill(binary, scratch):
    db = os.path.join(scratch, "kill.sqlite")
    codes = [f"K{i:04d}" for i in range(1000)]
    book = os.path.join(scratch, "kill.json")
    with open(book, "w") as f:
        json.dump({"codes": [{"code": c, "reward": 100} for c in codes]}, f)
    tool(binary, db, "import", book)
    service = Service(binary, db, scratch).start()
    acked = await claims_during_kill([service], codes, 0, "SQLite")
    service.start()
    try:
        await check_after_kill(binary, db, [service], codes, acked, "SQLite")
    finally:
        service.stop()


class Postgres:
    def __init__(self, bin_dir, scratch):
        self.dir = tempfile.mkdtemp(dir=scratch, prefix="pg")
        user = pwd.getpwnam("nobody") if os.geteuid() == 0 else None

        def drop():
            if user:
                os.setgid(user.pw_gid)
                os.setuid(user.pw_uid)

        if user:
            os.chown(self.dir, user.pw_uid, user.pw_gid)
        data = os.path.join(self.dir, "data")
        subprocess.run([os.path.join(bin_dir, "initdb"), "-D", data, "-U", "postgres", "-A",
                        "trust", "--no-sync", "--no-instructions"], preexec_fn=drop, check=True,
                       capture_output=True)
        self.proc = subprocess.Popen(
            [os.path.join(bin_dir, "postgres"), "-D", data, "-k", self.dir, "-c",
             "listen_addresses=", "-p", "5432", "-c", "max_connections=100"],
            preexec_fn=drop, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.uri = f"postgresql:///postgres?host={self.dir}&port=5432&user=postgres"
        for _ in range(500):
            if subprocess.run([os.path.join(bin_dir, "pg_isready"), "-h", self.dir, "-p", "5432"],
                              capture_output=True).returncode == 0:
                return
            time.sleep(0.02)
        raise RuntimeError("PostgreSQL did not start")

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait(30)


async def scenario_postgres(binary, scratch, bin_dir):
    if not os.path.exists(os.path.join(bin_dir, "postgres")):
        row("two instances on one PostgreSQL", "skipped", f"server binaries in {bin_dir}", True)
        return
    pg = Postgres(bin_dir, scratch)
    try:
        db = pg.uri
        for n in (50, 500):
            tool(binary, db, "add", f"PG{n}", "500")
        codes = [f"P{i:04d}" for i in range(1000)]
        book = os.path.join(scratch, "pg.json")
        with open(book, "w") as f:
            json.dump({"codes": [{"code": c, "reward": 100} for c in codes]}, f)
        tool(binary, db, "import", book)
        services = [Service(binary, db, scratch).start(), Service(binary, db, scratch).start()]
        try:
            for n in (50, 500):
                paid, used, results = await claims_of_one_code([s.port for s in services], n,
                                                               f"PG{n}", 12 + n % 7)
                row(f"{n} concurrent claims of one code, two instances on one PostgreSQL",
                    tally(results), f"1x200, {n - 1}x409", paid == 1 and used == n - 1)
            acked = await claims_during_kill(services, codes, 1, "PostgreSQL")
            services[1].start()
            await check_after_kill(binary, db, services, codes, acked,
                                   "two instances on one PostgreSQL, one killed")
        finally:
            for s in services:
                s.stop()
    finally:
        pg.stop()


SCENARIOS = {
    "claims": scenario_claims,
    "guessing": scenario_guessing,
    "reads": scenario_reads,
    "idle": scenario_idle_and_slow,
    "body": scenario_big_body,
    "kill": scenario_kill,
}


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--service", required=True, help="the motovia-codeservice binary")
    parser.add_argument("--pg-bin", default="/usr/lib/postgresql/15/bin")
    parser.add_argument("--only", help="one of: " + ", ".join(list(SCENARIOS) + ["postgres"]))
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    scratch = tempfile.mkdtemp(prefix="loadcheck-")
    os.chmod(scratch, 0o755)
    binary = os.path.abspath(args.service)
    try:
        for name, scenario in SCENARIOS.items():
            if args.only in (None, name):
                await asyncio.wait_for(scenario(binary, scratch), 180)
        if args.only in (None, "postgres"):
            await asyncio.wait_for(scenario_postgres(binary, scratch, args.pg_bin), 180)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print()
    print("| figure | measured | wanted | |")
    print("|---|---|---|---|")
    for name, measured, wanted, ok in ROWS:
        print(f"| {name} | {measured} | {wanted} | {'ok' if ok else 'MISSED'} |")
    return 0 if all(ok for *_, ok in ROWS) else 1


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
