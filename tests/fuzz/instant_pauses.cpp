// The library's pauses, made instant for the fuzz targets that call it. They
// only pace a real printer (the query's waits, the document polls, the line
// polls while waiting for the end of printing); against the fakes they would
// only slow the search, and the line polls end with the scripted readings.
// Linked into the fuzz executables only, these definitions take the place
// of the C library's. No system header is included, so that their
// declarations (whose exception specifications differ between compilers)
// cannot clash with these; the types are glibc's on Linux: clockid_t is int,
// useconds_t unsigned int.
struct timespec;

extern "C" int clock_nanosleep(int, int, const struct timespec*, struct timespec*) { return 0; }

extern "C" int usleep(unsigned int) { return 0; }
