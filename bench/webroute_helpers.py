#!/usr/bin/env python3
"""Loopback helpers for bench/webroute.sh; each prints "ready" once set up and runs until killed.

  webroute_helpers.py proxy LISTEN_PORT TARGET_PORT DELAY_MS
      TCP proxy on 127.0.0.1 that hands every chunk on DELAY_MS after it arrived, both ways
      (chunks keep their order; the delay does not add up along a burst).
  webroute_helpers.py dead ADDRESS PORT
      A listener whose backlog is full: further connection requests get no answer at all,
      as on a path that drops packets.
  webroute_helpers.py http ADDRESS PORT
      A minimal HTTP responder (200, empty body) for curl.
  webroute_helpers.py dns MODE
      A name server on 127.0.0.1:53 (for a network namespace of its own): every A question is
      answered 127.0.0.1 and every AAAA question ::1, except that MODE "broken-aaaa" never
      answers AAAA (a common broken home router or VPN resolver) and MODE "silent" answers
      nothing at all.
  webroute_helpers.py loopback-up
      Brings the loopback interface up (in a network namespace of its own), then exits.
"""
import asyncio
import select
import socket
import sys
import time


async def pipe(reader, writer, delay):
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def deliver():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if data is None:
                writer.close()
                return
            writer.write(data)
            await writer.drain()

    task = asyncio.create_task(deliver())
    while True:
        data = await reader.read(65536)
        await queue.put((loop.time() + delay, data if data else None))
        if not data:
            break
    await task


async def proxy(listen_port, target_port, delay):
    async def handle(client_reader, client_writer):
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
        await asyncio.gather(pipe(client_reader, server_writer, delay), pipe(server_reader, client_writer, delay),
                             return_exceptions=True)

    server = await asyncio.start_server(handle, "127.0.0.1", listen_port)
    print("ready", flush=True)
    async with server:
        await server.serve_forever()


def dead(address, port):
    family = socket.AF_INET6 if ":" in address else socket.AF_INET
    listener = socket.socket(family, socket.SOCK_STREAM)
    if family == socket.AF_INET6:
        listener.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
    listener.bind((address, port))
    listener.listen(0)
    fillers = []
    for _ in range(16):
        s = socket.socket(family, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            s.connect((address, port))
        except BlockingIOError:
            pass
        fillers.append(s)
        if not select.select([], [s], [], 0.2)[1]:
            break
    print("ready", flush=True)
    while True:
        time.sleep(3600)


def http(address, port):
    family = socket.AF_INET6 if ":" in address else socket.AF_INET
    listener = socket.socket(family, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, port))
    listener.listen(16)
    print("ready", flush=True)
    while True:
        conn, _ = listener.accept()
        conn.recv(65536)
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        conn.close()


def loopback_up():
    import fcntl
    import struct
    siocgifflags, siocsifflags, iff_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sH14x", b"lo", 0)
        flags = struct.unpack("16sH14x", fcntl.ioctl(s, siocgifflags, request))[1]
        fcntl.ioctl(s, siocsifflags, struct.pack("16sH14x", b"lo", flags | iff_up))


def dns(mode):
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 53))
    print("ready", flush=True)
    while True:
        query, peer = server.recvfrom(512)
        end = 12
        while end < len(query) and query[end] != 0:
            end += 1 + query[end]
        if end + 5 > len(query):
            continue
        qtype = int.from_bytes(query[end + 1:end + 3], "big")
        end += 5
        if mode == "silent" or (mode == "broken-aaaa" and qtype == 28):
            continue
        address = {1: socket.inet_pton(socket.AF_INET, "127.0.0.1"),
                   28: socket.inet_pton(socket.AF_INET6, "::1")}.get(qtype)
        reply = bytearray(query[:end])
        reply[2:4] = b"\x81\x80"
        reply[4:12] = b"\x00\x01" + (b"\x00\x01" if address else b"\x00\x00") + b"\x00\x00\x00\x00"
        if address:
            reply += b"\xc0\x0c" + qtype.to_bytes(2, "big") + b"\x00\x01\x00\x00\x00\x3c"
            reply += len(address).to_bytes(2, "big") + address
        server.sendto(bytes(reply), peer)


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "proxy":
        asyncio.run(proxy(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]) / 1000.0))
    elif mode == "dead":
        dead(sys.argv[2], int(sys.argv[3]))
    elif mode == "http":
        http(sys.argv[2], int(sys.argv[3]))
    elif mode == "dns":
        dns(sys.argv[2])
    elif mode == "loopback-up":
        loopback_up()
