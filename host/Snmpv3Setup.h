#pragma once
// The SNMPv3 credentials of the machine: the user name and the two pass
// phrases (authentication, privacy) with which the communications library
// asks SNMPv3 devices. They are a machine setting, the owner-only file
// "<KOVRA_ROOT>/netio/snmpv3-credentials", never part of the library.
//
// Installation writes the setting: devices set up for this system carry the
// installation's user and pass phrases, so every queue installed here can
// reach them. A setting that already exists (an administrator's) is kept.
// Without the setting the SNMPv3 variants are skipped at once.
//
//   host queue snmpv3 [--show]
//       tells whether the setting is there (never its values)
//   host queue snmpv3 [--user NAME] [--auth-file FILE] [--priv-file FILE]
//       changes it (administrator only); a pass phrase is read from the
//       first line of FILE, or from standard input when FILE is "-" (with a
//       prompt and no echo on a terminal; both from "-": authentication
//       first). Pass phrases are never taken from the command line.
//
// Exit codes: 0 done, 1 refused or failed, 2 bad command line.

namespace host {

// Writes the installation's credentials unless the setting exists; a
// failure is reported on standard error (the queue is installed anyway).
// True when the setting exists afterwards.
bool EnsureSnmpv3Credentials();

// `host queue snmpv3 ...`: argv[0] is "snmpv3".
int RunSnmpv3Command(int argc, char** argv);

}  // namespace host
