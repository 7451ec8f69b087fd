#!/usr/bin/env python3
"""What a page turn costs on the terminal: write calls, bytes and changed cells.

Runs festiva4 on a many-page report in a pseudo-terminal under strace, turns
every page with a key once the page is drawn, and reads the program's output
into a small terminal model (the sequences the program sends: cursor moves,
colours, clears, scroll regions, line feeds) to count the cells each page
turn changes. The writes of a page turn are those between two key reads.

    bench/frames.py build/release/app/festiva4 [people]
    bench/frames.py build/release/app/festiva4 [people] --typed-ahead

With --typed-ahead the program's output reaches the terminal through a
9,600 B/s link, as over a slow serial line, and five keys are typed at once
as soon as the first page stands: the script counts the bytes that cross the
link until the screen is still again, and how long they take.
"""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time

NOMI = ["Arturo", "Gemma", "Lucia", "Tommaso", "Irene", "Marco", "Sara", "Paolo", "Giulia", "Enrico", "Marta"]
COGNOMI = ["Bellandi", "Santorsi", "Pendini", "Vallerga", "Campolmi", "Rossi", "Ferri", "Baldini", "Conti"]


class Terminale:
    """The characters of an 80 x 25 terminal, for the sequences the program sends."""

    def __init__(self, righe=25, colonne=80):
        self.righe, self.colonne = righe, colonne
        self.celle = [[" " for _ in range(colonne)] for _ in range(righe)]
        self.r, self.c = 0, 0
        self.alto, self.basso = 0, righe - 1
        self.resto = b""

    def scorri(self):
        del self.celle[self.alto]
        self.celle.insert(self.basso, [" " for _ in range(self.colonne)])

    def alimenta(self, byte):
        dati = self.resto + byte
        self.resto = b""
        i = 0
        while i < len(dati):
            b = dati[i]
            if b == 0x1B:
                m = re.compile(rb"\x1b\[([?0-9;]*)( ?[A-Za-z@])").match(dati, i)
                if not m:
                    self.resto = dati[i:]
                    return
                self.sequenza(m.group(1).decode(), m.group(2).decode())
                i = m.end()
                continue
            if b == 13:
                self.c = 0
            elif b == 10:
                if self.r == self.basso:
                    self.scorri()
                else:
                    self.r = min(self.r + 1, self.righe - 1)
            elif b in (7, 8):
                pass
            else:
                n = 1 if b < 0x80 else 2 if b >> 5 == 6 else 3 if b >> 4 == 14 else 4
                if i + n > len(dati):
                    self.resto = dati[i:]
                    return
                if self.c >= self.colonne:
                    self.c = 0
                    self.alimenta(b"\n")
                self.celle[self.r][self.c] = dati[i:i + n].decode("utf-8", "replace")
                self.c += 1
                i += n
                continue
            i += 1

    def sequenza(self, p, f):
        num = [int(x) if x.isdigit() else 0 for x in p.split(";")] if p and p[0] != "?" else []
        if f == "H":
            r = num[0] if num and num[0] else 1
            c = num[1] if len(num) > 1 and num[1] else 1
            self.r, self.c = r - 1, c - 1
        elif f == "C":
            self.c += num[0] if num and num[0] else 1
        elif f == "J":
            self.celle = [[" " for _ in range(self.colonne)] for _ in range(self.righe)]
        elif f == "K":
            for x in range(self.c, self.colonne):
                self.celle[self.r][x] = " "
        elif f == "r":
            self.alto = (num[0] - 1) if num else 0
            self.basso = (num[1] - 1) if len(num) > 1 else self.righe - 1
            self.r, self.c = 0, 0

    def testo(self):
        return [list(riga) for riga in self.celle]


LINK_BYTE_AL_SECONDO = 9600
TASTI_AVANTI = 5


def main():
    argomenti = [a for a in sys.argv[1:] if not a.startswith("--")]
    avanti = "--typed-ahead" in sys.argv
    programma = os.path.abspath(argomenti[0])
    persone = int(argomenti[1]) if len(argomenti) > 1 else 300
    cartella = tempfile.mkdtemp()
    dati = os.path.join(cartella, "molti.fst")
    oggi = time.localtime()
    with open(dati, "w", encoding="latin-1") as f:
        for k in range(persone):
            giorno, mese = k % 28 + 1, k % 12 + 1
            if (giorno, mese) == (oggi.tm_mday, oggi.tm_mon):
                giorno = giorno % 28 + 1  # no birthday today: its tones would be frames of their own
            f.write("%s. %s.  %02d/%02d/19%02d.\r\n" % (NOMI[k % len(NOMI)], COGNOMI[(k * 7) % len(COGNOMI)],
                                                       giorno, mese, k % 90 + 10))
    traccia = os.path.join(cartella, "strace.log")
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        if avanti:
            # The link counts the bytes; strace would slow the pages typed
            # past until a frame is due for the time alone.
            os.execv(programma, [programma, dati, "0"])
        os.execvp("strace", ["strace", "-o", traccia, "-e", "trace=read,write", "-e", "signal=none",
                             "-s", "0", programma, dati, "0"])
    terminale = Terminale()
    schermi = []
    ultimo = time.time()
    visto = b""
    nuovo = False
    # The link: at most LINK_BYTE_AL_SECONDO bytes a second cross it.
    credito, orologio = 0.0, time.time()
    tasti_inviati = None  # when the keys typed ahead went
    sul_link = 0          # bytes that crossed the link after them
    while True:
        pronti, _, _ = select.select([master], [], [], 0.01 if avanti else 0.05)
        if pronti:
            quanti = 65536
            if avanti:
                adesso = time.time()
                credito = min(credito + (adesso - orologio) * LINK_BYTE_AL_SECONDO, 16)
                orologio = adesso
                quanti = int(credito)
                if quanti < 1:
                    time.sleep(1 / LINK_BYTE_AL_SECONDO)
                    continue
            try:
                byte = os.read(master, quanti)
            except OSError:
                break
            if not byte:
                break
            credito -= len(byte)
            if tasti_inviati is not None:
                sul_link += len(byte)
                fine_link = time.time()
            if b"\x1b[6n" in byte:
                os.write(master, b"\x1b[1;1R")
            terminale.alimenta(byte)
            visto += byte
            nuovo = True
            ultimo = time.time()
        elif time.time() - ultimo > 0.3 and b"tasto>" in visto and nuovo:
            # The page is drawn (its prompt stays from one page to the next,
            # so only the first one shows it): the next key.
            schermi.append(terminale.testo())
            nuovo = False
            if avanti and tasti_inviati is None:
                tasti_inviati = fine_link = time.time()
                os.write(master, b"x" * TASTI_AVANTI)
            elif avanti:
                break
            else:
                os.write(master, b"x")
            ultimo = time.time()
    if avanti:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        cambiate = sum(1 for ra, rb in zip(schermi[0], schermi[-1]) for x, y in zip(ra, rb) if x != y)
        print("%s: %d keys typed ahead on a %d B/s link: %d bytes, %.3f s on the link, %d changed characters "
              "(first page to the last), %.2f bytes per changed character"
              % (programma, TASTI_AVANTI, LINK_BYTE_AL_SECONDO, sul_link, fine_link - tasti_inviati, cambiate,
                 sul_link / max(cambiate, 1)))
        return
    os.waitpid(pid, 0)

    segmenti, corrente = [], []
    for riga in open(traccia):
        if re.match(r'read\(0, .*\)\s+= 1$', riga.strip()):
            segmenti.append(corrente)
            corrente = []
        # The frames go to the terminal, on standard output or a descriptor
        # of its own; standard error is not the screen's.
        m = re.match(r'write\((\d+), .*\)\s+= (\d+)', riga.strip())
        if m and m.group(1) != "2":
            corrente.append(int(m.group(2)))
    segmenti.append(corrente)
    # Page turns: from one key read to the next, after the first page and
    # before the closing screen.
    turni = segmenti[1:len(schermi)]
    celle = []
    for a, b in zip(schermi, schermi[1:]):
        celle.append(sum(1 for ra, rb in zip(a, b) for x, y in zip(ra, rb) if x != y))
    if not turni or not celle:
        sys.exit("no page turns seen")
    scritture = sum(len(t) for t in turni) / len(turni)
    byte = sum(sum(t) for t in turni) / len(turni)
    cambiate = sum(celle) / len(celle)
    print("%s: %d page turns, %.1f writes (at most %d) and %.0f bytes per page turn, %.0f changed characters, "
          "%.2f bytes per changed character" % (programma, len(turni), scritture, max(len(t) for t in turni), byte,
                                                cambiate, byte / cambiate))
    print("writes of each page turn:", " ".join(str(len(t)) for t in turni))


if __name__ == "__main__":
    main()
