"""Builds Standard MIDI File bytes by hand: chunks, variable-length quantities, events.

Used by the sample generator, the end-to-end tests and the fuzz seeds. It writes exactly
the bytes it is told to, so tests can also forge broken files.
"""
import struct


def vlq(n):
    """Variable-length quantity of n (any size; more than four bytes when n needs them)."""
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def chunk(tag, data, length=None):
    return tag + struct.pack(">I", len(data) if length is None else length) + data


def header(fmt, ntrks, division, length=6, extra=b""):
    return chunk(b"MThd", struct.pack(">HHH", fmt, ntrks, division) + extra, length)


def track(*events, length=None):
    """A track chunk of raw event bytes (each item is bytes)."""
    return chunk(b"MTrk", b"".join(events), length)


def ev(delta, *data):
    return vlq(delta) + bytes(data)


def meta(delta, mtype, payload=b""):
    return vlq(delta) + bytes([0xFF, mtype]) + vlq(len(payload)) + payload


def tempo(delta, usec):
    return meta(delta, 0x51, usec.to_bytes(3, "big"))


def eot(delta=0):
    return meta(delta, 0x2F)


def sysex(delta, payload):
    return vlq(delta) + b"\xF0" + vlq(len(payload)) + payload


def smf(fmt, division, *tracks, ntrks=None):
    return header(fmt, len(tracks) if ntrks is None else ntrks, division) + b"".join(tracks)
