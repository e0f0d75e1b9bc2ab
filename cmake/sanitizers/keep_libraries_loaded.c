// Linked into every program of a build with AddressSanitizer: no library is ever unloaded.
// LeakSanitizer looks for leaks when the process ends, by scanning what the loaded libraries'
// globals still point to; a library unloaded before then (the OpenGL driver goes when Qt
// closes its X display) takes its globals along, and the memory they held is reported as
// leaked by an unknown module, which no suppression can name. Defined in the program, this
// dlclose is the one every library calls.

int dlclose(void* handle);

int dlclose(void* handle) {
    (void)handle;
    return 0;
}
