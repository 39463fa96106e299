#!/usr/bin/python3
# snmpd "pass" program for the job reader's cancel test: serves a printer's
# row of hrDeviceType and a device's job table below .1.3.6.1.4.1.908.8 with
# the cancel columns. A set of the
# cancel column is recorded in STATEDIR/sets.log and makes the result column
# of that row answer 3 (cancelled); before that it answers 0.
#   job_table_pass.py STATEDIR -g OID | -n OID | -s OID TYPE VALUE
import os
import sys

state = sys.argv[1]
owner = open(os.path.join(state, "owner")).read().strip()
BASE = "1.3.6.1.4.1.908.8.59."
CANCEL_SET = "1.3.6.1.4.1.908.8.76.3.2.1.1"
CANCEL_RESULT = "1.3.6.1.4.1.908.8.76.3.2.1.2"


def key(oid):
    return tuple(int(p) for p in oid.strip(".").split(".") if p)


def rows():
    out = {"1.3.6.1.2.1.25.3.2.1.2.1": ("objectid", ".1.3.6.1.2.1.25.3.1.5")}
    for set_, job, name, who, code in ((1, 7, "Mine", owner, 3), (1, 9, "Theirs", "someone-else", 6)):
        index = ".%d.1.4.58.%d" % (set_, job)
        out[BASE + "6.1.1.5" + index] = ("integer", str(job))
        out[BASE + "6.1.1.4" + index] = ("string", name)
        out[BASE + "6.1.1.6" + index] = ("string", who)
        out[BASE + "6.1.1.9" + index] = ("integer", "2")
        out[BASE + "6.1.1.10" + index] = ("integer", str(code))
        out[BASE + "10.1.1.4" + index] = ("string", str(100 + job))
    log = os.path.join(state, "sets.log")
    if os.path.exists(log):
        for line in open(log):
            oid = line.split()[0]
            out[CANCEL_RESULT + oid[len(CANCEL_SET):]] = ("integer", "3")
    return out


def answer(oid, entry):
    print("." + oid)
    print(entry[0])
    print(entry[1])


table = rows()
mode, oid = sys.argv[2], sys.argv[3].strip(".")
if mode == "-g":
    if oid in table:
        answer(oid, table[oid])
    elif oid.startswith(CANCEL_RESULT + "."):
        answer(oid, ("integer", "0"))
elif mode == "-n":
    later = sorted((k for k in table if key(k) > key(oid)), key=key)
    if later:
        answer(later[0], table[later[0]])
elif mode == "-s":
    if not oid.startswith(CANCEL_SET + "."):
        print("not-writable")
    elif sys.argv[4] != "integer":
        print("wrong-type")
    else:
        with open(os.path.join(state, "sets.log"), "a") as f:
            f.write("%s %s\n" % (oid, sys.argv[5]))
