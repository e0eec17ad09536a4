"""The control channel and recordings through a real process, and the example player."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

TOOLS = os.environ["FARNGLOCKE_TOOLS"]
EXE = os.environ["FARNGLOCKE"]
TESTBED = os.environ["FARNGLOCKE_TESTBED"]
sys.path.insert(0, TOOLS)
from farnglocke_control import Farnglocke  # noqa: E402


class Channel:
    """A raw control channel: bytes in, each answer parsed."""

    def __init__(self, folder, *args):
        self.process = subprocess.Popen(
            [TESTBED, "--frontend", "headless", "--control", "--dir", folder, *args],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def ask(self, line):
        data = line if isinstance(line, bytes) else line.encode()
        self.process.stdin.write(data + b"\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        return json.loads(answer.decode("utf-8"))  # strict: valid UTF-8 and JSON

    def close(self):
        self.process.stdin.close()
        rest = self.process.stdout.read()
        self.process.stdout.close()
        return self.process.wait(), rest


class Protocol(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def test_every_kind_of_answer(self):
        pc = Channel(self.folder.name, "testtext")
        screen = lambda lines: len(lines) == 25 and all(len(l) == 80 for l in lines)  # noqa
        cases = [
            ("until Taste druecken", lambda a: a == {"ok": True}),
            ("type a", lambda a: a == {"ok": True}),
            ("cell 2 1", lambda a: a == {"ok": True, "lines": ["97 30"]}),
            ("pixel 0 0", lambda a: a == {"ok": True, "lines": ["-1"]}),
            ("program", lambda a: a == {"ok": True, "lines": ["TESTTEXT"]}),
            ("ended", lambda a: a == {"ok": True, "lines": ["false"]}),
            ("tones", lambda a: a == {"ok": True, "lines": []}),
            ("screen", lambda a: a["ok"] and screen(a["lines"])
                and a["lines"][0].startswith("Tastentest: Taste druecken")),
            ("until NIRGENDS within 50ms", lambda a: a["ok"] is False and a["timeout"] is True
                and screen(a["lines"])),
            ("", lambda a: a == {"ok": True}),
            ("# a comment", lambda a: a == {"ok": True}),
            ("wait 5", lambda a: a["ok"] is False and "ms or s" in a["error"]),
            ("start knusp", lambda a: a["ok"] is False and "start" in a["error"]),
            ("type c", lambda a: a == {"ok": True}),  # the run went on after the bad lines
            ("cell 2 2", lambda a: a == {"ok": True, "lines": ["99 30"]}),
        ]
        for command, good in cases:
            answer = pc.ask(command)
            self.assertTrue(good(answer), f"{command!r} -> {answer}")
        self.assertEqual(pc.close(), (0, b""))

    def test_bad_lines_are_answered_in_valid_json(self):
        pc = Channel(self.folder.name, "testtext")
        answer = pc.ask(b'bogus"\\\x01\xff\xc3\xa4')
        self.assertFalse(answer["ok"])
        self.assertIn('bogus"\\\x01\ufffd\u00e4', answer["error"])
        long = pc.ask(b"type " + b"x" * 70000)
        self.assertFalse(long["ok"])
        self.assertEqual(pc.ask("program"), {"ok": True, "lines": ["TESTTEXT"]})
        self.assertEqual(pc.close()[0], 0)

    def test_time_stands_still_between_commands(self):
        pc = Channel(self.folder.name, "testtext")
        pc.ask("until Taste druecken")
        before = int(pc.ask("time")["lines"][0])
        time.sleep(0.3)
        self.assertEqual(int(pc.ask("time")["lines"][0]), before)
        pc.ask("wait 100ms")
        self.assertEqual(int(pc.ask("time")["lines"][0]), before + 100)
        pc.close()

    def test_after_the_end_to_dos_readings_still_answer(self):
        pc = Channel(self.folder.name, "testtext")
        pc.ask("until Taste druecken")
        self.assertEqual(pc.ask("type \\e"), {"ok": True})
        self.assertEqual(pc.ask("ended"), {"ok": True, "lines": ["true"]})
        self.assertEqual(pc.ask("program"), {"ok": True, "lines": [""]})
        self.assertEqual(pc.ask("wait 1s")["ok"], False)
        self.assertTrue(pc.ask("until Tastentest")["ok"])
        self.assertEqual(pc.close(), (0, b""))

    def test_end_of_input_ends_a_waiting_run(self):
        pc = Channel(self.folder.name, "testtext")
        self.assertEqual(pc.close(), (0, b""))


def replay(recording, folder):
    """The final screen a recording replays to."""
    script = recording + ".replay"
    with open(recording) as f, open(script, "w") as out:
        out.write(f.read() + "screen\n")
    run = subprocess.run([EXE, "--frontend", "headless", "--dir", folder, "--script", script],
                         capture_output=True, encoding="utf-8", timeout=60)
    assert run.returncode == 0, run.stderr
    return run.stdout.splitlines()


class Recording(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        for name in ("a", "b"):
            os.mkdir(os.path.join(self.folder.name, name))

    def path(self, *names):
        return os.path.join(self.folder.name, *names)

    def test_a_scripted_game_replays_to_the_same_screen(self):
        script = self.path("game.script")
        with open(script, "w") as f:
            f.write("until Taste druecken\nkey Space\nuntil Wieviel\ntype 1\ntype s\n"
                    "key Left\nwait 2s\nhold Up\nwait 700ms\nrelease Up\nkey Right 3\n"
                    "wait 25s\nscreen\n")
        run = subprocess.run([EXE, "--frontend", "headless", "--dir", self.path("a"),
                              "--time", "08:15:00", "--script", script,
                              "--record", self.path("game.rec"), "knusp"],
                             capture_output=True, encoding="utf-8", timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(self.path("game.rec")) as f:
            self.assertIn("start KNUSP at 08:15:00.", f.read())
        self.assertEqual(replay(self.path("game.rec"), self.path("b")), run.stdout.splitlines())

    def test_the_player_reaches_game_over_and_its_game_replays(self):
        recording = self.path("player.rec")
        run = subprocess.run([sys.executable, os.path.join(TOOLS, "knusp_player.py"),
                              "--executable", EXE, "--quiet", "--max-steps", "3000",
                              "--record", recording],
                             capture_output=True, encoding="utf-8", timeout=100)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("game over", run.stderr)
        final = run.stdout.splitlines()
        self.assertTrue(any("weiteres Spiel" in line for line in final), final)
        self.assertEqual(replay(recording, self.path("b")), final)


if __name__ == "__main__":
    unittest.main(verbosity=2)
