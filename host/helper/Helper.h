#pragma once
// `host helper`: the driver settings interface as an application uses it:
// the object is made through the queue's UI plug-in (DllGetClassObject and
// the class factory), bound to a session, then read, changed and applied
// by keyword. See the usage text in Helper.cpp.

namespace host {
// argv[0] is "helper".
int RunHelperCommand(int argc, char** argv);
}  // namespace host
