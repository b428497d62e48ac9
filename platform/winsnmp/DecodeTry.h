// For the decoders' .cpp files only: returns the first named error a decode
// step gives, so that each step reads as one line.
#pragma once

#define TRY(expr)                                                                                  \
    do {                                                                                           \
        const DecodeError e_ = (expr);                                                             \
        if (e_ != DecodeError::None) {                                                             \
            return e_;                                                                             \
        }                                                                                          \
    } while (false)
