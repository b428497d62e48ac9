// The text of an answer's value in the Data list, by its syntax and the GET
// item's scale.
#pragma once

#include "platform/Types.h"
#include "platform/winsnmp/WinSnmp.h"

#include <cstddef>

constexpr std::size_t kOidTextSize = 1024;  // an OID as dotted text, at most 1023 characters
constexpr std::size_t kValueTextSize = 512; // a rendered value, at most 511 characters

// Writes the text into `text`. Returns FALSE (text empty) when the value cannot
// be turned into text: an OID value whose dotted form does not fit 1023 characters.
BOOL RenderValue(const smiVALUE* value, WORD scale, char (&text)[kValueTextSize]);
