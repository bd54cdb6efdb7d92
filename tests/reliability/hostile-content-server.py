#!/usr/bin/env python3
"""A content server that attacks the game, on 127.0.0.1 only.

Serves the files below --root as the content server does, and spoils them by --mode:

  plain  every file as it is
  cut    half of each picture, with an honest Content-Length for the half
  bomb   each JPEG with a header claiming 20000 x 20000 pixels, each PNG 30000 x 30000
  drip   each picture one byte a second (the list comes whole)
  slow   every answer, the list included, after a second's wait

--spoil-only REGEX spoils only the files whose path matches (the others are served plain).
It also holds a port that never accepts a connection (its queue is kept full), for a
reachability probe that gets no answer. The first line on standard output is
"port P silent S". The server stops by itself after --lifetime seconds, or as soon as its
standard input ends (the test that started it has gone); every loop that sends is bounded.
"""
import argparse
import http.server
import os
import re
import socket
import socketserver
import struct
import sys
import threading
import time
import zlib


def claim_jpeg_size(data, width, height):
    """The JPEG with its frame header's size replaced."""
    out = bytearray(data)
    i = 2
    while i + 4 <= len(out) and out[i] == 0xFF:
        marker = out[i + 1]
        length = (out[i + 2] << 8) | out[i + 3]
        if marker in (0xC0, 0xC1, 0xC2):
            struct.pack_into(">HH", out, i + 5, height, width)
            return bytes(out)
        if marker == 0xDA:
            break
        i += 2 + length
    return bytes(out)


def claim_png_size(data, width, height):
    """The PNG with its header chunk's size replaced and its check sum made right."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return data
    out = bytearray(data)
    struct.pack_into(">II", out, 16, width, height)
    struct.pack_into(">I", out, 29, zlib.crc32(bytes(out[12:29])) & 0xFFFFFFFF)
    return bytes(out)


def spoil(mode, path, data):
    picture = path.endswith((".jpg", ".png"))
    if not picture or mode == "drip":
        return data
    if mode == "cut":
        return data[: len(data) // 2]
    if mode == "bomb":
        if data[:2] == b"\xff\xd8":
            return claim_jpeg_size(data, 20000, 20000)
        return claim_png_size(data, 30000, 30000)
    return data


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "hostile"
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # one line a request, for the test to read
        sys.stderr.write("request %s\n" % self.path)
        sys.stderr.flush()

    def do_GET(self):
        state = self.server.state
        relative = self.path.split("?", 1)[0].lstrip("/")
        local = os.path.realpath(os.path.join(state.root, relative))
        if not local.startswith(state.root + os.sep) or not os.path.isfile(local):
            self.send_error(404)
            return
        with open(local, "rb") as f:
            data = f.read()
        mode = state.mode if state.only.search(relative) else "plain"
        data = spoil(mode, relative, data)
        if mode == "slow":
            state.stopping.wait(1.0)
        picture = relative.endswith((".jpg", ".png"))
        self.send_response(200)
        self.send_header("Content-Type", "image/jpeg" if picture else "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            if mode == "drip" and picture:
                for byte in data[:600]:  # bounded: ten minutes at most, the lifetime ends it sooner
                    if state.stopping.wait(1.0):
                        return
                    self.wfile.write(bytes([byte]))
                    self.wfile.flush()
                return
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class State:
    def __init__(self, root, mode, only):
        self.root = os.path.realpath(root)
        self.mode = mode
        self.only = re.compile(only)
        self.stopping = threading.Event()


def silent_port():
    """A listening socket whose queue is full: connections to it are neither taken nor refused."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    port = listener.getsockname()[1]
    fillers = []
    for _ in range(3):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        fillers.append(s)
    return listener, fillers, port


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--mode", default="plain", choices=["plain", "cut", "bomb", "drip", "slow"])
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--spoil-only", default="")
    args = parser.parse_args()

    state = State(args.root, args.mode, args.spoil_only)
    server = Server(("127.0.0.1", 0), Handler)
    server.state = state
    listener, fillers, silent = silent_port()
    sys.stdout.write("port %d silent %d\n" % (server.server_address[1], silent))
    sys.stdout.flush()

    def stop_when_input_ends():
        try:
            sys.stdin.read()
        except Exception:
            pass
        state.stopping.set()

    threading.Thread(target=stop_when_input_ends, daemon=True).start()
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    state.stopping.wait(args.lifetime)
    state.stopping.set()
    server.shutdown()
    server.server_close()
    for s in fillers:
        s.close()
    listener.close()


if __name__ == "__main__":
    main()
