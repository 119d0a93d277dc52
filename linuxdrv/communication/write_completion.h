// The end of every operation that wrote: one wait until its bytes are on the
// line, instead of one after each piece. A link whose writes are complete
// when they return (the parallel one) has nothing to wait for.
#ifndef QUENDA_WRITE_COMPLETION_H
#define QUENDA_WRITE_COMPLETION_H

namespace quenda {

// Returns once everything written to the open port has left it. 0 when it
// has (or there is no port to wait for), -1 when the port reported a failure.
int finish_writes();

}  // namespace quenda

#endif
