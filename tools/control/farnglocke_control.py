"""Drive farnglocke through its control channel (standard library only).

    with Farnglocke(["--time", "12:00:00", "knusp"]) as pc:
        pc.until("Taste druecken")
        pc.key("Space")
        print("\\n".join(pc.screen()))

Each method sends one command of the script language and returns its answer; headless,
the emulated PC stands still between two commands.
"""

import json
import os
import shutil
import subprocess


class ControlError(RuntimeError):
    """A command was refused ({"ok": false, "error": ...})."""


class Timeout(RuntimeError):
    """An `until` found nothing in time; `screen` holds the screen at that moment."""

    def __init__(self, text, screen):
        super().__init__(f"'{text}' did not appear")
        self.screen = screen


def find_executable():
    """$FARNGLOCKE, else build/farnglocke beside this folder, else farnglocke on the PATH."""
    if os.environ.get("FARNGLOCKE"):
        return os.environ["FARNGLOCKE"]
    here = os.path.dirname(os.path.abspath(__file__))
    built = os.path.join(here, "..", "..", "build", "farnglocke")
    if os.access(built, os.X_OK):
        return os.path.normpath(built)
    return shutil.which("farnglocke") or "farnglocke"


class Farnglocke:
    def __init__(self, args=(), executable=None, frontend="headless"):
        self.process = subprocess.Popen(
            [executable or find_executable(), "--frontend", frontend, "--control", *args],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            encoding="utf-8",
            bufsize=1,
        )

    def send(self, command):
        """Sends one line and returns the answer as a dict."""
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise ControlError(f"the run ended before answering '{command}'")
        return json.loads(line)

    def run(self, command):
        """Sends a command; its reading's lines (empty for one without), or raises."""
        answer = self.send(command)
        if answer.get("timeout"):
            raise Timeout(command, answer["lines"])
        if not answer["ok"]:
            raise ControlError(f"{command}: {answer['error']}")
        return answer.get("lines", [])

    # The commands, one method each.
    def screen(self):
        return self.run("screen")

    def type(self, text):
        self.run("type " + text)

    def key(self, name, count=1):
        self.run(f"key {name} {count}")

    def hold(self, name):
        self.run("hold " + name)

    def release(self, name):
        self.run("release " + name)

    def wait(self, ms):
        self.run(f"wait {ms}ms")

    def until(self, text, within_s=None):
        self.run(f"until {text}" + (f" within {within_s}s" if within_s else ""))

    def cell(self, row, col):
        code, attr = self.run(f"cell {row} {col}")[0].split()
        return int(code), int(attr)

    def pixel(self, x, y):
        return int(self.run(f"pixel {x} {y}")[0])

    def png(self, path):
        self.run("png " + path)

    def tones(self):
        return [tuple(int(v) for v in line.split()) for line in self.run("tones")]

    def program(self):
        return self.run("program")[0]

    def time(self):
        """Emulated milliseconds since the start."""
        return int(self.run("time")[0])

    def ended(self):
        """True once the program has ended to DOS."""
        return self.run("ended")[0] == "true"

    def close(self):
        """Ends the input (which ends the run) and returns the exit status."""
        if self.process.stdin and not self.process.stdin.closed:
            self.process.stdin.close()
        status = self.process.wait()
        self.process.stdout.close()
        return status

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
