// A library for the loader's tests that cannot load without its dependency.
#ifdef _WIN32
#define ZERED_EXPORT __declspec(dllexport)
#define ZERED_IMPORT __declspec(dllimport)
#else
#define ZERED_EXPORT __attribute__((visibility("default")))
#define ZERED_IMPORT
#endif

extern "C" ZERED_IMPORT int ZeredTestDependencyValue();

extern "C" ZERED_EXPORT int ZeredTestModuleAnswer() { return ZeredTestDependencyValue() + 2; }
