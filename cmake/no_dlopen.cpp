// Linked into the statically linked program in place of dlopen for HDF5 (the linker's
// --wrap=dlopen sends HDF5's calls here). HDF5 calls dlopen only to load a filter plugin; the OMX
// writer's filters (shuffle, deflate) are built into the library, and a static program cannot
// load a shared library safely anyway. Plugin loading fails as if no plugin were there, and the
// static link no longer warns that dlopen needs the shared C library at run time.
extern "C" void* __wrap_dlopen(const char*, int) {
  return nullptr;
}
