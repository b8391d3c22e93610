// A library that the dependent test library needs; the loader's tests leave it out of reach.
#ifdef _WIN32
#define ZERED_EXPORT __declspec(dllexport)
#else
#define ZERED_EXPORT __attribute__((visibility("default")))
#endif

extern "C" ZERED_EXPORT int ZeredTestDependencyValue() { return 40; }
