"""The terminal frontend with the control channel beside a player in a tmux pane: the
channel's answers stay on its own output while the pane shows the PC, and the recording of
the session (the player's keys and the channel's) replays headless to the same screen."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

EXE = sys.argv[1]


def wait_for(check, what, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        value = check()
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit(f"FAIL: {what}")


def main():
    if not shutil.which("tmux"):
        print("tmux not installed: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="farnglocke-control-")
    env = dict(os.environ, TMUX_TMPDIR=work)  # a tmux server of our own
    tmux = lambda *a: subprocess.run(["tmux", *a], env=env, capture_output=True, text=True)  # noqa
    pane = lambda: tmux("capture-pane", "-p", "-t", "fc").stdout  # noqa
    for name in ("dir", "replay"):
        os.mkdir(os.path.join(work, name))
    fifo, out, rec = (os.path.join(work, n) for n in ("in", "out.json", "session.rec"))
    os.mkfifo(fifo)
    status = os.path.join(work, "status")
    tmux("new-session", "-d", "-s", "fc", "-x", "100", "-y", "30",
         f"'{EXE}' --frontend terminal --control --record '{rec}' --dir '{work}/dir' testtext"
         f" < '{fifo}' > '{out}'; echo $? > '{status}'; sleep 30")
    channel = open(fifo, "w")
    answers = []

    def ask(line):
        channel.write(line + "\n")
        channel.flush()
        count = len(answers) + 1

        def answered():
            if not os.path.exists(out):  # the shell opens it after the channel's input
                return None
            with open(out, encoding="utf-8") as f:
                lines = f.read().splitlines()
            return lines if len(lines) >= count else None
        lines = wait_for(answered, f"no answer to '{line}'")
        answers[:] = [json.loads(l) for l in lines]
        return answers[-1]

    try:
        assert ask("until Tastentest") == {"ok": True}
        tmux("send-keys", "-t", "fc", "-l", "Hallo")  # the player
        assert ask("until Hallo within 10s") == {"ok": True}
        assert ask("type Welt") == {"ok": True}  # the channel, beside him
        wait_for(lambda: "HalloWelt" in pane(), "the pane never showed HalloWelt")
        screen = ask("screen")["lines"]
        assert screen[1].startswith("HalloWelt"), screen[1]
        channel.close()
        wait_for(lambda: os.path.exists(status) and open(status).read().strip(),
                 "the run did not end with its input")
        assert open(status).read().strip() == "0"
        with open(rec) as f, open(rec + ".replay", "w") as replay:
            replay.write(f.read() + "screen\n")
        run = subprocess.run([EXE, "--frontend", "headless", "--dir", f"{work}/replay",
                              "--script", rec + ".replay"], capture_output=True, text=True)
        assert run.returncode == 0, run.stderr
        assert run.stdout.splitlines() == screen, run.stdout
    finally:
        tmux("kill-server")
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
