#!/usr/bin/env python3
"""What the help's P pause costs while it waits, and how soon a key ends it.

Starts festiva4 wrongly (three arguments) in a pseudo-terminal, so that it
types its help, and presses P once the typing is under way. While the pause
lasts, the script reads the program's time on the processor and its context
switches (each sleep in the kernel is one wake-up) from /proc, over every
thread; then it presses P again and times the first bytes that come after
the key. The rounds are at normal speed; one more, in a run of its own, at fast
speed (a space first).

    bench/pause.py build/release/app/festiva4 [rounds] [seconds per pause]
    bench/pause.py build/release/app/festiva4 --whole-help

With --whole-help no key is pressed: the script times the help from the
program's start to its exit (about 81 s), the sum of its delays.
"""

import os
import pty
import select
import sys
import time


def leggi_tutto(master, secondi):
    """Reads the program's output for `secondi`, answering its cursor query."""
    fine = time.time() + secondi
    while True:
        resto = fine - time.time()
        if resto <= 0:
            return
        pronti, _, _ = select.select([master], [], [], resto)
        if pronti:
            byte = os.read(master, 65536)
            if b"\x1b[6n" in byte:
                os.write(master, b"\x1b[1;1R")


def consumo(pid):
    """Processor time (ns) and context switches of every thread of `pid`."""
    ns, svegli = 0, 0
    for tid in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
            ns += int(f.read().split()[0])
        with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
            for riga in f:
                if riga.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    svegli += int(riga.split()[1])
    return ns, svegli


def primo_byte_dopo(master, tasto):
    """Sends `tasto` and returns the seconds until the program writes again."""
    # Whatever is on its way is read first, so the next bytes are the key's.
    while select.select([master], [], [], 0)[0]:
        os.read(master, 65536)
    inizio = time.perf_counter()
    os.write(master, tasto)
    select.select([master], [], [], 5)
    ritardo = time.perf_counter() - inizio
    os.read(master, 65536)
    return ritardo


def avvia(programma):
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execv(programma, [programma, "a", "b", "c"])
    leggi_tutto(master, 1.5)
    return pid, master


def aiuto_intero(programma):
    inizio = time.perf_counter()
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execv(programma, [programma, "a", "b", "c"])
    while True:
        pronti, _, _ = select.select([master], [], [], 1)
        if not pronti:
            continue
        try:
            byte = os.read(master, 65536)
        except OSError:
            break
        if not byte:
            break
        if b"\x1b[6n" in byte:
            os.write(master, b"\x1b[1;1R")
    os.waitpid(pid, 0)
    print("%s: the whole help, no key pressed, from start to exit: %.3f s" % (programma, time.perf_counter() - inizio))


def main():
    programma = os.path.abspath(sys.argv[1])
    if "--whole-help" in sys.argv:
        aiuto_intero(programma)
        return
    giri = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    durata = float(sys.argv[3]) if len(sys.argv) > 3 else 4.0
    # At fast speed the help is over soon after the pause: one round, in a
    # run of its own.
    for velocita, prima, quanti in (("normal", b"p", giri), ("fast", b" p", 1)):
        pid, master = avvia(programma)
        cpu, svegli, ritardi = [], [], []
        for giro in range(quanti):
            os.write(master, prima if giro == 0 else b"p")
            leggi_tutto(master, 0.5)
            ns0, s0 = consumo(pid)
            t0 = time.time()
            leggi_tutto(master, durata)
            ns1, s1 = consumo(pid)
            t1 = time.time()
            cpu.append((ns1 - ns0) / 1e9 / (t1 - t0) * 100)
            svegli.append((s1 - s0) / (t1 - t0))
            ritardi.append(primo_byte_dopo(master, b"p") * 1000)
            leggi_tutto(master, 0.3)
        print("%s: P pause at %s speed, %d rounds of %.0f s: processor %s %%, wake-ups %s a second; "
              "first bytes after the key that ends it: %s ms" % (
                  programma, velocita, quanti, durata, " ".join("%.2f" % c for c in cpu),
                  " ".join("%.0f" % s for s in svegli), " ".join("%.2f" % r for r in ritardi)))
        os.kill(pid, 9)
        os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
