// types_Tarvel: small types shared across the kit.
//
//   TOverwriteType       how an existing destination file is treated
//   TOverwriteDecision   what a decision routine answers
//   TInternetProtocol    the transfer protocol of a net install location
#pragma once

#include <cstdint>

namespace kit {

// Stored as a byte in forms and project data; the ordinals are fixed.
enum TOverwriteType : std::uint8_t {
    owAlways = 0,
    owNever = 1,
    owVersion = 2,
    owDate = 3,
    owVersionDate = 4,
};

// The byte both decision routines return. What to do with each value is the
// caller's choice (an installer writes on odFailed, an archive extraction
// stops on it).
enum TOverwriteDecision : std::uint8_t {
    odFailed = 0,   // a file needed for the date comparison could not be opened
    odEqual = 1,    // same version or same date
    odReplace = 2,  // write the new file
    odKeep = 3,     // keep the existing file
};

// Stored as a byte; indexes the kit's tables of protocol texts.
enum TInternetProtocol : std::uint8_t {
    ipFTP = 0,
    ipHTTP = 1,
};

}  // namespace kit
