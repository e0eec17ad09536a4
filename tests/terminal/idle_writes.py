"""idle_writes.py TESTBED WORK: the terminal frontend, waiting for a key, writes nothing."""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

exe, work = sys.argv[1], sys.argv[2]
os.makedirs(os.path.join(work, "dir"), exist_ok=True)
pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm-256color"
    os.execv(exe, [exe, "--frontend", "terminal", "--dir", os.path.join(work, "dir"), "testtext"])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))


def read_for(seconds):
    data = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
        if r:
            try:
                data += os.read(fd, 65536)
            except OSError:
                break
    return data


shown = read_for(1.5)
if b"Tastentest" not in shown:
    print("the screen never came:", shown[:200])
    sys.exit(1)
idle = read_for(3.0)
os.write(fd, b"\x1b")
time.sleep(0.3)
os.write(fd, b"exit\r")
read_for(1.0)
_, status = os.waitpid(pid, 0)
if idle:
    print(f"{len(idle)} bytes written while idle: {idle[:200]!r}")
    sys.exit(1)
print("idle: nothing written")
sys.exit(0 if os.waitstatus_to_exitcode(status) == 0 else 1)
