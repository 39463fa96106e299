#!/usr/bin/env python3
"""A misbehaving SNMPv1 agent for the transport tests.

Listens on UDP ADDRESS:0, prints "PORT <n>" and answers GetRequest,
GetNextRequest and SetRequest messages according to --mode:
  good          answers from the value table (get-next: the next OID)
  malformed     answers bytes that are no SNMP message
  v2c           answers correctly but with version 1
  foreign-id    first a well-formed answer with another request-id and
                other values, then the right one
  foreign-only  only such an answer with another request-id
  other-source  the right answer, sent from another port
  oversized     a 1,500-byte datagram
  silent        never answers
  error         the answer carries error-status 2 (noSuchName)
  other-oid     the answer names another OID than the one asked for
  stale         first a replay of the previous answer, then the right one
  endless       get-next below a value's OID (taken as a column) always
                answers one more row, deeper and deeper, with that value
  repeat        get-next below a column answers its first row, then that
                same row again and again
Values: --value OID=i:NUMBER | s:TEXT | x:HEX | o:OID (repeatable).
With --log FILE every request is appended to FILE as one line, its kind
("get", "getnext", "set") and its OIDs, before it is answered.
"""
import argparse
import socket
import sys
import time


def tlv(tag, content):
    n = len(content)
    if n < 0x80:
        head = bytes([n])
    elif n < 0x100:
        head = bytes([0x81, n])
    else:
        head = bytes([0x82, n >> 8, n & 0xFF])
    return bytes([tag]) + head + content


def enc_int(v, tag=2):
    b = (v & 0xFFFFFFFF).to_bytes(4, "big") if v < 0 else v.to_bytes(5, "big")
    while len(b) > 1 and ((b[0] == 0 and b[1] < 0x80) or (b[0] == 0xFF and b[1] >= 0x80)):
        b = b[1:]
    return tlv(tag, b)


def enc_oid(text):
    arcs = [int(a) for a in text.split(".")]
    out = bytes([arcs[0] * 40 + arcs[1]])
    for a in arcs[2:]:
        g = [a & 0x7F]
        a >>= 7
        while a:
            g.insert(0, 0x80 | (a & 0x7F))
            a >>= 7
        out += bytes(g)
    return tlv(6, out)


def read(data, pos):
    tag = data[pos]
    n = data[pos + 1]
    pos += 2
    if n & 0x80:
        k = n & 0x7F
        n = int.from_bytes(data[pos:pos + k], "big")
        pos += k
    return tag, data[pos:pos + n], pos + n


def dec_oid(c):
    arcs = [c[0] // 40, c[0] % 40]
    v = 0
    for b in c[1:]:
        v = v << 7 | (b & 0x7F)
        if not b & 0x80:
            arcs.append(v)
            v = 0
    return ".".join(str(a) for a in arcs)


def parse(data):
    _, msg, _ = read(data, 0)
    _, ver, p = read(msg, 0)
    _, community, p = read(msg, p)
    pdu, body, _ = read(msg, p)
    _, rid, p = read(body, 0)
    _, _, p = read(body, p)
    _, _, p = read(body, p)
    _, lst, _ = read(body, p)
    names, p = [], 0
    while p < len(lst):
        _, vb, p = read(lst, p)
        _, name, q = read(vb, 0)
        tag, val, _ = read(vb, q)
        names.append((dec_oid(name), tag, val))
    return pdu, int.from_bytes(rid, "big", signed=True), names


def key(oid):
    return [int(a) for a in oid.split(".")]


def value_bytes(form):
    kind, _, text = form.partition(":")
    if kind == "i":
        return enc_int(int(text))
    if kind == "s":
        return tlv(4, text.encode("latin-1"))
    if kind == "x":
        return tlv(4, bytes.fromhex(text))
    if kind == "o":
        return enc_oid(text)
    raise ValueError(form)


def answer(rid, varbinds, version=0, status=0, index=0):
    lst = b"".join(tlv(0x30, enc_oid(n) + v) for n, v in varbinds)
    body = enc_int(rid) + enc_int(status) + enc_int(index) + tlv(0x30, lst)
    return tlv(0x30, enc_int(version) + tlv(4, b"public") + tlv(0xA2, body))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--address", default="127.0.0.1")
    ap.add_argument("--mode", default="good")
    ap.add_argument("--value", action="append", default=[])
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--log", default="")
    a = ap.parse_args()
    table = {}
    for v in a.value:
        oid, _, form = v.partition("=")
        table[oid] = value_bytes(form)
    family = socket.AF_INET6 if ":" in a.address else socket.AF_INET
    s = socket.socket(family, socket.SOCK_DGRAM)
    s.bind((a.address, a.port))
    other = socket.socket(family, socket.SOCK_DGRAM)
    other.bind((a.address, 0))
    print("PORT %d" % s.getsockname()[1], flush=True)
    previous = None
    while True:
        data, peer = s.recvfrom(4096)
        try:
            pdu, rid, names = parse(data)
        except Exception:
            continue
        if a.log:
            kind = {0xA0: "get", 0xA1: "getnext", 0xA3: "set"}.get(pdu, "pdu-%02x" % pdu)
            with open(a.log, "a") as log:
                log.write(" ".join([kind] + [n for n, _, _ in names]) + "\n")
        sets = {}
        binds = []
        for name, tag, val in names:
            if pdu == 0xA1 and a.mode in ("endless", "repeat"):
                k = key(name)
                column = next((o for o in table if k[:len(key(o))] == key(o)), None)
                if column is not None:
                    depth = len(key(column))
                    if len(k) == depth or (a.mode == "endless" and len(k) == depth + 1):
                        row = name + ".1"
                    elif a.mode == "endless":
                        row = ".".join(str(x) for x in k[:-1] + [k[-1] + 1])
                    else:
                        row = name
                    binds.append((row, table[column]))
                    continue
            if pdu == 0xA1:
                after = sorted((o for o in table if key(o) > key(name)), key=key)
                if after:
                    binds.append((after[0], table[after[0]]))
                continue
            if pdu == 0xA3:
                table[name] = tlv(tag, val)
                sets[name] = True
            binds.append((name, table.get(name, b"\x05\x00")))
        if pdu == 0xA1 and not binds:
            reply = answer(rid, [(names[0][0], b"\x05\x00")], status=2, index=1)
        else:
            reply = answer(rid, binds)
        # A well-formed answer of the same names under another request-id,
        # with values of its own that a client must never take.
        foreign = [(n, enc_oid("1.3.6.1.4.1.99999.1")) for n, _ in binds]
        m = a.mode
        if m == "silent":
            continue
        if m == "malformed":
            s.sendto(b"\x30\x03\x02\x01", peer)
        elif m == "v2c":
            s.sendto(answer(rid, binds, version=1), peer)
        elif m == "foreign-id":
            s.sendto(answer(rid ^ 0x5A5A, foreign), peer)
            time.sleep(0.05)
            s.sendto(reply, peer)
        elif m == "foreign-only":
            s.sendto(answer(rid ^ 0x5A5A, foreign), peer)
        elif m == "other-source":
            other.sendto(reply, peer)
        elif m == "oversized":
            s.sendto(answer(rid, [(names[0][0], tlv(4, b"x" * 1500))]), peer)
        elif m == "error":
            s.sendto(answer(rid, binds, status=2, index=1), peer)
        elif m == "other-oid":
            s.sendto(answer(rid, [("1.3.6.1.2.1.1.99.0", v) for _, v in binds]), peer)
        elif m == "stale":
            if previous:
                s.sendto(previous, peer)
                time.sleep(0.05)
            s.sendto(reply, peer)
        else:
            s.sendto(reply, peer)
        previous = reply
        sys.stdout.flush()


if __name__ == "__main__":
    main()
