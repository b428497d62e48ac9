// The program's texts are bytes; on screen they are UTF-8, the Linux
// convention. A byte that is not part of valid UTF-8 shows as U+FFFD.
#pragma once

#include <QString>

#include <string>

QString AfxFromBytes(const char* bytes);
QString AfxFromBytes(const std::string& bytes);
std::string AfxToBytes(const QString& text);

// Characters as the operator counts them (code points, U+FFFD for a bad byte).
int AfxCountCharacters(const QString& text);
int AfxCountCharacters(const char* bytes);
