// A tiny shared library that the dynamic library tests load by absolute path.
extern "C" __attribute__((visibility("default"))) int QbTestLibraryAnswer(int x) { return x * 2 + 1; }
