// libFuzzer program for entries/psd.cpp (the body is shared with the replay in core_tests).
#include "entries/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return lentora::fuzz::FuzzPsd(data, size);
}
