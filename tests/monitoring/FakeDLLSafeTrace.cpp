// A library with the traceability sender's name and entry point that only answers
// "FAKE": the tests put it on LD_LIBRARY_PATH to show that the system never picks it up.
extern "C" __attribute__((visibility("default"))) const char* envioXML(const char*, const char*, const char*,
                                                                        const char*) {
  return "FAKE";
}
extern "C" __attribute__((visibility("default"))) void liberaRetornoXML(const char*) {}
