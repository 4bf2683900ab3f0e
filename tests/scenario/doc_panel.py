#!/usr/bin/env python3
"""A panel written from docs/panel-protocol.md alone, on the host's own sockets.

It starts the frame program on a root of its own (or talks to one that runs, with --frame), introduces itself,
connects, names an input, switches buses, cuts, reads tally and listens to the feedback, and says what it
heard. It shares no code with the frame and uses nothing but the standard library.

    tests/scenario/doc_panel.py --program build/release/bin/frame
    tests/scenario/doc_panel.py --frame 127.0.0.10 --address 127.0.0.21
"""

import argparse
import os
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time

PANEL_PORT = 46108
PING_PORT = 46110
IDENTITY_GROUP = "239.0.0.0"

SET, INCREMENT, READ, ANSWER, EVENT = 1, 2, 3, 4, 7
SYSTEM = (0x30, 0x01)
I_TRY, I_AM, I_AM_READY, CONNECT_MF, CONNECT_MF_ACK = 1, 2, 3, 4, 5
PANEL_TO_NORMAL_OPERATION, DD_PING = 47, 51


def message(arg_class, cd, co, keyword, value=b""):
    """One keyword message: the header counts cd, co, keyword and value; 31 or more takes the long form."""
    count = 3 + len(value)
    if count < 31:
        header = bytes([arg_class << 5 | count])
    else:
        header = bytes([arg_class << 5 | 31]) + struct.pack("<H", count)
    return header + bytes([cd, co, keyword]) + value


def datagram(*messages):
    run = b"".join(messages)
    return struct.pack("<H", len(run)) + run


def messages_of(data):
    """The messages of a datagram, each as (class, cd, co, keyword, value)."""
    if len(data) < 2:
        return
    (length,) = struct.unpack_from("<H", data)
    run = data[2 : 2 + length]
    while len(run) >= 4:
        header = run[0]
        count = header & 31
        start = 1
        if count == 31:
            (count,) = struct.unpack_from("<H", run, 1)
            start = 3
        body = run[start : start + count]
        if len(body) < 3:
            return
        yield header >> 5, body[0], body[1], body[2], bytes(body[3:])
        run = run[start + count :]


def name_value(text):
    return bytes([len(text)]) + text.encode()


class Panel:
    def __init__(self, address, frame, name):
        self.address = address
        self.frame = frame
        self.name = name
        self.heard = []  # every message, with the address that it came to
        self.checks = []  # the numbers of the check messages on the panel group
        self.pings = 0
        self.socket = self.open(address, PANEL_PORT)
        self.ping_socket = self.open(address, PING_PORT)
        panel_group = "239." + frame.split(".", 1)[1]
        self.groups = [self.joined(group) for group in (IDENTITY_GROUP, panel_group)]
        self.panel_group = panel_group

    def open(self, address, port):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind((address, port))
        return sock

    def joined(self, group):
        sock = self.open(group, PANEL_PORT)
        request = socket.inet_aton(group) + socket.inet_aton(self.address)
        sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, request)
        return sock

    def identity(self, connected):
        ethernet = bytes([0x02, 0x50]) + socket.inet_aton(self.address)
        frame = socket.inet_aton(self.frame) if connected else bytes(4)
        return (
            ethernet
            + socket.inet_aton(self.address)
            + bytes([0x10])
            + name_value(self.name)
            + frame
            + bytes(4)
            + bytes([0])
        )

    def send(self, *messages):
        self.socket.sendto(datagram(*messages), (self.frame, PANEL_PORT))

    def introduce(self, keyword, connected=False):
        body = message(SET, *SYSTEM, keyword, self.identity(connected))
        self.socket.sendto(datagram(body), (IDENTITY_GROUP, PANEL_PORT))

    def listen(self, seconds):
        """Takes in what arrives for that long, answering ITry and pings."""
        deadline = time.time() + seconds
        sockets = [self.socket, self.ping_socket] + self.groups
        while (left := deadline - time.time()) > 0:
            ready, _, _ = select.select(sockets, [], [], left)
            for sock in ready:
                data, sender = sock.recvfrom(2000)
                if sender[0] != self.frame:
                    continue
                to_group = sock in self.groups
                for heard in messages_of(data):
                    self.take(sock, sender, to_group, heard)

    def take(self, sock, sender, to_group, heard):
        arg_class, cd, co, keyword, value = heard
        self.heard.append((to_group, heard))
        if (cd, co) == SYSTEM and keyword == I_TRY:
            self.introduce(I_AM, connected=True)
        if (cd, co) == SYSTEM and keyword == DD_PING and sock is self.ping_socket:
            sequence = value[:2]
            pong = message(EVENT, *SYSTEM, DD_PING, sequence + socket.inet_aton(self.address) + bytes([0]))
            self.ping_socket.sendto(datagram(pong), sender)
            self.pings += 1
        if to_group and (cd, co, keyword) == (0x30, 0x04, 0x0A) and value[:2] == bytes([0x01, 0x35]):
            self.checks.append(struct.unpack_from("<I", value, 6)[0])

    def answers(self, cd, co, keyword, since=0):
        return [m for _, m in self.heard[since:] if m[0] == ANSWER and m[1:4] == (cd, co, keyword)]

    def read(self, cd, co, keyword, settle=0.2, patience=10.0):
        """The values of the answers to a read: it waits for the first, then a little for any others."""
        since = len(self.heard)
        self.send(message(READ, cd, co, keyword))
        deadline = time.time() + patience
        while not self.answers(cd, co, keyword, since) and time.time() < deadline:
            self.listen(0.05)
        self.listen(settle)
        return [m[4] for m in self.answers(cd, co, keyword, since)]

    def await_feedback(self, cd, co, keyword, since, patience=10.0):
        """The values that the panel group heard for the keyword since then, once there is one."""
        deadline = time.time() + patience
        while time.time() < deadline:
            heard = [
                m[4]
                for to_group, m in self.heard[since:]
                if to_group and m[0] == ANSWER and m[1:4] == (cd, co, keyword)
            ]
            if heard:
                return heard
            self.listen(0.05)
        return []


def expect(condition, what):
    print(("ok      " if condition else "FAILED  ") + what)
    return condition


def start_frame(program, address, root):
    frame = subprocess.Popen(
        [program, "--root", root, "--address", address],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        text=True,
    )
    os.set_blocking(frame.stdout.fileno(), False)
    return frame


def console(frame, line, seconds=1.0, until=None):
    """Types a line on the frame's console and returns what the frame prints for `seconds`, or, given `until`,
    until that appears, for twenty seconds at most: a frame that the host holds up prints late."""
    frame.stdin.write(line + "\n")
    frame.stdin.flush()
    deadline = time.monotonic() + (20.0 if until else seconds)
    text = ""
    while not (until and until in text):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([frame.stdout], [], [], left)[0]:
            break
        try:
            chunk = os.read(frame.stdout.fileno(), 65536)
        except BlockingIOError:
            continue
        if not chunk:
            break
        text += chunk.decode(errors="replace")
    return text


def play(panel, frame):
    """Returns the number of failed expectations."""
    failures = 0

    def check(condition, what):
        nonlocal failures
        failures += 0 if expect(condition, what) else 1

    # Identity, then the connection, once the frame takes it.
    panel.introduce(I_AM_READY)
    ack = []
    deadline = time.time() + 150
    while time.time() < deadline:
        connect = socket.inet_aton(panel.address) + bytes([0x10]) + name_value(panel.name)
        panel.send(message(SET, *SYSTEM, CONNECT_MF, connect))
        panel.listen(0.5)
        ack = panel.answers(*SYSTEM, CONNECT_MF_ACK)
        if ack:
            break
    group = socket.inet_aton(panel.panel_group)
    check(bool(ack) and ack[-1][4][:4] == group, "ConnectMFAck names the panel group")
    panel.send(message(EVENT, *SYSTEM, PANEL_TO_NORMAL_OPERATION))

    # Registers follow some fifteen seconds after the start; commands are taken before.
    # The program/preset bank: its program output is the one that the frame counts as on air (red).
    PP, CROSSBAR, TRANSITION = 0x00, 0x01, 0x08
    PROGRAM, PRESET, CUT = 0x01, 0x02, 0x06
    panel.send(message(SET, PP, CROSSBAR, PROGRAM, bytes([5])), message(SET, PP, CROSSBAR, PRESET, bytes([3])))
    program = panel.read(PP, CROSSBAR, PROGRAM)
    check(program and program[-1] == bytes([5, 0, 0, 0]), "program takes input 5 as one byte and answers four")

    # A hold byte of 1 switches and holds the bus against recalls; 0 releases the hold and switches nothing.
    panel.send(message(SET, PP, CROSSBAR, PROGRAM, bytes([6, 0])))
    released = panel.read(PP, CROSSBAR, PROGRAM)[-1:] == [bytes([5, 0, 0, 0])]
    panel.send(message(SET, PP, CROSSBAR, PROGRAM, bytes([6, 1])))
    held = panel.read(PP, CROSSBAR, PROGRAM)[-1:] == [bytes([6, 0, 0, 0])]
    panel.send(message(SET, PP, CROSSBAR, PROGRAM, bytes([5, 1])), message(SET, PP, CROSSBAR, PROGRAM, bytes([5, 0])))
    back = panel.read(PP, CROSSBAR, PROGRAM)[-1:] == [bytes([5, 0, 0, 0])]
    check(released and held and back, "a hold byte of 1 switches and holds program; 0 releases it, switching nothing")

    # An event that takes a value needs it: the cut names its component, 00 for all that are selected.
    panel.send(message(EVENT, PP, TRANSITION, CUT))
    unchanged = panel.read(PP, CROSSBAR, PROGRAM)[-1:] == [bytes([5, 0, 0, 0])]
    check(unchanged, "a cut without its value byte changes nothing")
    since = len(panel.heard)
    panel.send(message(EVENT, PP, TRANSITION, CUT, bytes([0])))
    fed_back = panel.await_feedback(PP, CROSSBAR, PROGRAM, since)
    check(fed_back[-1:] == [bytes([3, 0, 0, 0])], "the cut puts input 3 on program, and every panel hears it")

    # Aux buses take only the four-byte form.
    AUX, AUX1 = 0x10, 0x01
    panel.send(message(SET, AUX, AUX1, 1, bytes([7])))
    one_byte = panel.read(AUX, AUX1, 1)
    panel.send(message(SET, AUX, AUX1, 1, bytes([7, 0, 0, 0])))
    four_bytes = panel.read(AUX, AUX1, 1)
    check(one_byte[-1:] != [bytes([7, 0, 0, 0])] and four_bytes[-1:] == [bytes([7, 0, 0, 0])],
          "aux 1 refuses a one-byte source and takes four bytes")

    # Names of input 5: the frame's own (environment) and the application's, which wins when it is set.
    INPUTS, INPUT5 = 0x11, 0x05
    panel.send(
        message(SET, INPUTS, INPUT5, 0x12, name_value("CAM5")),
        message(SET, INPUTS, INPUT5, 0x13, name_value("CAMERA 5")),
    )
    check(panel.read(INPUTS, INPUT5, 0x12)[-1:] == [name_value("CAM5")], "input 5 is named CAM5 by the frame")
    check(panel.read(INPUTS, INPUT5, 0x13)[-1:] == [name_value("CAMERA 5")], "and CAMERA 5 as its long name")
    panel.send(message(SET, INPUTS, INPUT5, 0x07, name_value("HOST")))
    check(panel.read(INPUTS, INPUT5, 0x07)[-1:] == [name_value("HOST")], "the application calls it HOST")

    # Tally: a read of keyword 2 answers red, green and yellow, a colour byte and 64 bytes of bits each. The
    # frame works it out in a task of its own, so the panel asks until it has caught up with the cut.
    bit = lambda bits, n: bits[n // 8] >> (n % 8) & 1
    colours = {}
    deadline = time.time() + 30
    while time.time() < deadline:
        tally = panel.read(0x18, 0x00, 2, settle=0.5)
        colours = {value[0]: value[1:] for value in tally if len(value) == 65}
        if bit(colours.get(0, bytes(64)), 3 - 1):
            break
        panel.listen(0.5)
    check(sorted(colours) == [0, 1, 2], "tally answers three colours of 512 bits")
    red = colours.get(0, bytes(64))
    check(bit(red, 3 - 1) == 1 and bit(red, 5 - 1) == 0, "input 3, on air, is red; input 5 is not")

    # Feedback to the group ends each datagram with a numbered check message.
    panel.listen(2.0)
    numbers = panel.checks
    counting = len(numbers) > 2 and all(b == a + 1 for a, b in zip(numbers, numbers[1:]))
    check(counting, "check messages count up by one")
    check(panel.pings > 0, "the frame pings the panel, and the panel answers")

    if frame is not None:
        listing = console(frame, "DevtabShow", until=panel.address)
        check(panel.address in listing, "DevtabShow lists the panel")

    sets = sorted({(m[1], m[2], m[3]) for _, m in panel.heard if m[0] == SET})
    heard = ", ".join("%02x %02x %02x" % s for s in sets)
    print("class 1 messages heard from the frame (cd, co, keyword):", heard)
    return failures


def unique_address(last):
    """An address of the loopback network of this process's own, so that runs side by side do not meet."""
    pid = os.getpid()
    return "127.%d.%d.%d" % (1 + (pid >> 8) % 128, pid % 256, last)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", help="start this frame program on a root of its own")
    parser.add_argument("--frame", default=unique_address(61), help="the frame's address")
    parser.add_argument("--address", default=unique_address(62), help="the panel's address")
    arguments = parser.parse_args()

    frame = None
    with tempfile.TemporaryDirectory() as root:
        if arguments.program:
            frame = start_frame(arguments.program, arguments.frame, root)
        try:
            panel = Panel(arguments.address, arguments.frame, "DOCPANEL")
            failures = play(panel, frame)
        finally:
            if frame is not None:
                console(frame, "exit", 0.5)
                try:
                    frame.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    frame.kill()
    print("%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
