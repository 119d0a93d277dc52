// The library's line polls, made instant for the fuzz targets that call it.
// They only pace a real printer while it waits for the end of printing;
// against the fakes they would only slow the search, and they end with the
// scripted readings. (The queries' waits and the document polls run on the
// fakes' clock, which never sleeps.) Linked into the fuzz executables only,
// this definition takes the place of the C library's. No system header is
// included, so that its declaration (whose exception specification differs
// between compilers) cannot clash with this one; useconds_t is glibc's
// unsigned int on Linux.
extern "C" int usleep(unsigned int) { return 0; }
