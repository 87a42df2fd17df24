// The executable of the test bundles: a plug-in that finds its own bundle.
#include <CoreFoundation/CoreFoundation.h>

extern "C" __attribute__((visibility("default"))) int KVTestAnswer() { return 42; }

extern "C" __attribute__((visibility("default"))) CFBundleRef KVTestOwnBundle() {
  return CFBundleGetBundleWithIdentifier(CFSTR("org.kv.test.self"));
}
