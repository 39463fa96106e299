// A third workflow library for the loader's tests ("flowlib3.dll"): it has
// neither export.
extern "C" __attribute__((visibility("default"))) int KovraTestNothingHere() { return 0; }
