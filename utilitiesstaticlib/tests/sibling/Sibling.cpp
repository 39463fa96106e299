// A sibling library for the loader's tests: one C entry point.
extern "C" int KovraTestSiblingAnswer() { return 42; }
