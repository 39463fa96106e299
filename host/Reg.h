#pragma once
// `host reg`: reads and changes the stand-in registry, in the manner of the
// platform's own registry tool.
//
//   host reg query KEY [VALUE]                 the key's values and subkeys, or one value
//   host reg add KEY [VALUE] [-t TYPE] [-d DATA] makes the key; sets the value
//   host reg delete KEY [VALUE]                the value, or the key with all below it
//
// KEY starts with its hive: HKLM (HKEY_LOCAL_MACHINE), HKCU
// (HKEY_CURRENT_USER) or HKU (HKEY_USERS). TYPE is REG_SZ (the default),
// REG_EXPAND_SZ, REG_MULTI_SZ (DATA's strings separated by "\0"), REG_DWORD,
// REG_QWORD (decimal or 0x hexadecimal) or REG_BINARY (hexadecimal digits).
// Machine keys are the administrator's (uid 0, or the owner of the store):
// for anybody else, a change there is refused.
//
// Exit codes: 0 done, 1 no such key or value, or refused, 2 bad command line.

namespace host {

// `host reg ...`: argv[0] is "reg".
int RunRegCommand(int argc, char** argv);

}  // namespace host
