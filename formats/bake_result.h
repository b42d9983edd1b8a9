#pragma once

namespace tarnwick {

// What became of writing a packed file anew with one member replaced.
enum class BakeResult {
    Done,
    Refused,     // the member or its source can't be packed; the messages said why
    NotWritten,  // the new packed file could not be created or put in place
};

}  // namespace tarnwick
