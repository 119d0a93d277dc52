// The numbers the library answers with, by name. The exported functions
// return plain ints; these names only keep the numbers in one place.
#ifndef QUENDA_RESULT_CODES_H
#define QUENDA_RESULT_CODES_H

namespace quenda {

// Results of the printer operations (IniciaPorta, FormataTX, ...).
enum OperationResult : int {
    kDone = 1,        // every write of the command was accepted
    kNotDone = 0,     // no port open, or the port reported a failure
    kOutOfRange = -2  // an argument out of range, or refused for the printer model
};

// Results of the port link's functions (Tarv_OpenPort, Tarv_WriteSerPort, ...).
enum LinkResult : int {
    kLinkOk = 0,
    kLinkFailed = -1,           // a system call, memory, a write or a close failed
    kLinkNoPortKind = -2,       // write, status or close with neither link chosen
    kLinkPortNotListed = -2,    // parallel open: no port has that file name
    kLinkBaudNotInTable = -2,   // Tarv_SetSerBaud: a rate the printer does not take
    kLinkCannotOpen = -3,       // the port cannot be opened or claimed
    kLinkNameWithoutKind = -4,  // Tarv_OpenPort: the name picks no link
};

// The unified status codes that both links reduce the printer's status to.
// "Serial" codes come from the reply byte only, "parallel" ones from the
// status lines only; 0 and 32 from either.
enum UnifiedStatus : int {
    kStatusUnread = -2,                      // no port kind, or the request or reading failed
    kStatusNothingSet = 0,                   // reply bits 0-3 clear; every line clear
    kStatusSerialBit2 = 5,                   // read like kStatusParallelSelectedPaperError
    kStatusSerialBit3 = 9,                   // reply bit 3, bit 1 clear
    kStatusSerialBit0 = 24,                  // read like kStatusParallelSelected
    kStatusPaperError = 32,                  // reply bit 1; NACK PERROR NFAULT without SELECT
    kStatusParallelPaperFault = 40,          // NACK PERROR, neither SELECT nor NFAULT
    kStatusParallelSelectedPaperError = 48,  // NACK SELECT NFAULT PERROR
    kStatusParallelIrregular = 79,           // any other mix of lines
    kStatusParallelSelectedFault = 128,      // NACK SELECT, NFAULT clear
    kStatusParallelSelected = 144,           // NACK SELECT NFAULT, PERROR clear
};

}  // namespace quenda

#endif
