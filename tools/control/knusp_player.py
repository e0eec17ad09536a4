#!/usr/bin/env python3
"""Plays knusp through the control channel until game over.

It reads the maze from the screen each step, finds Mumpel and the ghosts, and steers
Mumpel towards the nearest dot while keeping away from the ghosts; when a ghost comes
close it flees to the free cell farthest from all of them.

    python3 tools/control/knusp_player.py [--record FILE] [--max-steps N] [--quiet]
"""

import argparse
import os
import sys
import tempfile
from collections import deque

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from farnglocke_control import Farnglocke  # noqa: E402

MUMPEL = "☻"
GHOSTS = set("♥♦♣♠")
FOOD = set("∙■♫")
FREE = FOOD | GHOSTS | {" ", MUMPEL}
# The cursor keys and their steps (row, column).
MOVES = {"Up": (-1, 0), "Down": (1, 0), "Left": (0, -1), "Right": (0, 1)}
# A ghost nearer than this many steps makes Mumpel flee.
DANGER = 6
STEP_MS = 40


def in_panel(row, col):
    """The score panels beside the maze show lives as Mumpel faces too."""
    return 7 <= row <= 15 and row != 11 and (col <= 7 or col >= 32)


def find(lines, chars):
    return [(r, c) for r, line in enumerate(lines) for c, ch in enumerate(line)
            if ch in chars and not in_panel(r, c)]


def neighbours(lines, cell):
    r, c = cell
    for name, (dr, dc) in MOVES.items():
        nr, nc = r + dr, (c + dc) % len(lines[0])  # the tunnel wraps around
        if 0 <= nr < len(lines) and lines[nr][nc] in FREE and not in_panel(nr, nc):
            yield name, (nr, nc)


def distances(lines, sources):
    """Steps from the nearest of `sources` to every free cell."""
    dist = {s: 0 for s in sources}
    todo = deque(sources)
    while todo:
        cell = todo.popleft()
        for _, n in neighbours(lines, cell):
            if n not in dist:
                dist[n] = dist[cell] + 1
                todo.append(n)
    return dist


OPPOSITE = {"Up": "Down", "Down": "Up", "Left": "Right", "Right": "Left"}


def food_distance(lines, start, ghost, far):
    """Steps from `start` to the nearest food along cells the ghosts do not reach soon."""
    seen = {start: 0}
    todo = deque([start])
    while todo:
        cell = todo.popleft()
        if lines[cell[0]][cell[1]] in FOOD:
            return seen[cell]
        for _, n in neighbours(lines, cell):
            if n not in seen and ghost.get(n, far) > 2:
                seen[n] = seen[cell] + 1
                todo.append(n)
    return far


def choose(lines, heading):
    """The cursor key for Mumpel's next step, or None when he is not on the screen."""
    mumpel = find(lines, {MUMPEL})
    if not mumpel:
        return None
    here = mumpel[0]
    ghost = distances(lines, find(lines, GHOSTS))
    far = 10**6
    options = list(neighbours(lines, here))
    if not options:
        return None
    if ghost.get(here, far) < DANGER:
        return max(options, key=lambda o: ghost.get(o[1], far))[0]

    # Turning round costs a little, so that two foods equally far do not make him dither.
    def cost(option):
        name, cell = option
        if ghost.get(cell, far) <= 2:
            return far
        return food_distance(lines, cell, ghost, far) + (2 if name == OPPOSITE.get(heading) else 0)

    best = min(options, key=cost)
    if cost(best) >= far:
        return max(options, key=lambda o: ghost.get(o[1], far))[0]
    return best[0]


def play(pc, max_steps, show):
    """Plays one game; returns the number of steps it took to game over, or None."""
    pc.until("Taste druecken")
    pc.key("Space")
    pc.until("Wieviel")
    pc.type("1")
    pc.type("s")
    heading, last = None, None
    for step in range(max_steps):
        lines = pc.screen()
        text = "\n".join(lines)
        if "Ihr Name bitte" in text:
            pc.type("Knusperbot\\r")
            pc.until("weiteres")
            return step
        if "weiteres Spiel" in text:
            return step
        key = choose(lines, heading)
        # A new life forgets the way: a Mumpel that stands still is told again.
        where = find(lines, {MUMPEL})
        if key and (key != heading or where == last):
            pc.key(key)
            heading = key
        last = where
        pc.wait(STEP_MS)
        if show and step % 500 == 0:
            print(f"step {step}, {pc.time()} ms, score {lines[9][:8].strip()}", file=sys.stderr)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--executable", help="the farnglocke executable")
    parser.add_argument("--max-steps", type=int, default=20000)
    parser.add_argument("--time", default="12:00:00", help="time of day at the start")
    parser.add_argument("--record", help="also record the game as a script")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        extra = ["--record", args.record] if args.record else []
        with Farnglocke(["--dir", folder, "--time", args.time, *extra, "knusp"],
                        executable=args.executable) as pc:
            steps = play(pc, args.max_steps, not args.quiet)
            final = pc.screen()
        print("\n".join(final))
        if steps is None:
            print(f"no game over within {args.max_steps} steps", file=sys.stderr)
            return 1
        print(f"game over after {steps} steps", file=sys.stderr)
        return 0


if __name__ == "__main__":
    sys.exit(main())
