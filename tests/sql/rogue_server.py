#!/usr/bin/env python3
"""A hostile MySQL server for the client's local-file tests.

It accepts one client, lets any login through, and answers every query with a local-file
request (0xFB) for the file named on the command line. Whatever the client sends back as file
content is appended to the capture file. It prints its port on the first line of stdout and
ends when the client disconnects (or after a timeout).

With a packet file, the server also offers the compressed protocol, and writes the size of
each compressed packet that carries file content (its length before compression), one a line.

usage: rogue_server.py <requested file name> <capture file> [<packet file>]
"""
import socket
import struct
import sys
import zlib

CAPABILITIES = (
    0x00000001  # CLIENT_LONG_PASSWORD (marks a MySQL server)
    | 0x00000004  # CLIENT_LONG_FLAG
    | 0x00000008  # CLIENT_CONNECT_WITH_DB
    | 0x00000080  # CLIENT_LOCAL_FILES
    | 0x00000200  # CLIENT_PROTOCOL_41
    | 0x00002000  # CLIENT_TRANSACTIONS
    | 0x00008000  # CLIENT_SECURE_CONNECTION
    | 0x00020000  # CLIENT_MULTI_RESULTS
    | 0x00080000  # CLIENT_PLUGIN_AUTH
)


CLIENT_COMPRESS = 0x00000020


def read_exact(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def length3(data):
    return data[0] | data[1] << 8 | data[2] << 16


class Connection:
    """The client's connection; once compressed, every packet travels inside compressed
    packets (length, sequence number, length before compression, zlib data)."""

    def __init__(self, conn):
        self.conn = conn
        self.compressed = False
        self.sequence = 0  # of the compressed packets
        self.pending = b""  # uncompressed bytes not yet read as packets
        self.sizes = []  # lengths before compression of the packets received

    def read(self, size):
        if not self.compressed:
            return read_exact(self.conn, size)
        while len(self.pending) < size:
            header = read_exact(self.conn, 7)
            self.sequence = header[3]
            data = read_exact(self.conn, length3(header))
            original = length3(header[4:])
            if original:
                data = zlib.decompress(data)
            self.sizes.append(len(data))
            self.pending += data
        data, self.pending = self.pending[:size], self.pending[size:]
        return data

    def read_packet(self):
        header = self.read(4)
        return header[3], self.read(length3(header))

    def send_packet(self, sequence, payload):
        packet = struct.pack("<I", len(payload))[:3] + bytes([sequence & 0xFF]) + payload
        if self.compressed:
            # Stored as it is: a length of 0 before compression says so.
            self.sequence = (self.sequence + 1) & 0xFF
            packet = struct.pack("<I", len(packet))[:3] + bytes([self.sequence]) + b"\0\0\0" + packet
        self.conn.sendall(packet)


def ok_packet(affected_rows):
    assert affected_rows < 251
    return bytes([0x00, affected_rows, 0x00]) + struct.pack("<HH", 0x0002, 0)


def handshake(capabilities):
    salt = b"abcdefghijklmnopqrst"
    return (
        b"\x0a"
        + b"5.5.5-10.11.0-rogue\x00"
        + struct.pack("<I", 1)
        + salt[:8]
        + b"\x00"
        + struct.pack("<H", capabilities & 0xFFFF)
        + bytes([33])
        + struct.pack("<H", 0x0002)
        + struct.pack("<H", capabilities >> 16)
        + bytes([21])
        + b"\x00" * 10
        + salt[8:]
        + b"\x00"
        + b"mysql_native_password\x00"
    )


def serve(conn, requested, capture_path, packet_path):
    client = Connection(conn)
    capabilities = CAPABILITIES | (CLIENT_COMPRESS if packet_path else 0)
    client.send_packet(0, handshake(capabilities))
    sequence, login = client.read_packet()
    client.send_packet(sequence + 1, ok_packet(0))
    client.compressed = bool(struct.unpack_from("<I", login)[0] & capabilities & CLIENT_COMPRESS)
    while True:
        sequence, command = client.read_packet()
        if not command or command[0] == 0x01:  # COM_QUIT
            return
        if command[0] != 0x03:  # anything but COM_QUERY: just say OK
            client.send_packet(sequence + 1, ok_packet(0))
            continue
        client.send_packet(sequence + 1, b"\xfb" + requested)
        client.sizes = []
        received = b""
        while True:
            sequence, data = client.read_packet()
            if not data:
                break
            received += data
        with open(capture_path, "ab") as capture:
            capture.write(received)
        if packet_path:
            with open(packet_path, "a") as packets:
                packets.write("".join("%d\n" % size for size in client.sizes))
        client.send_packet(sequence + 1, ok_packet(min(len(received), 250)))


def main():
    requested = sys.argv[1].encode()
    capture_path = sys.argv[2]
    packet_path = sys.argv[3] if len(sys.argv) > 3 else None
    open(capture_path, "wb").close()
    if packet_path:
        open(packet_path, "w").close()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(60)
    print(listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    conn.settimeout(60)
    try:
        serve(conn, requested, capture_path, packet_path)
    except (EOFError, OSError):
        pass
    finally:
        conn.close()
        listener.close()


if __name__ == "__main__":
    main()
