// Why reading or writing a file failed, in words the user reads after "Could not open/save
// “name”: ".
#pragma once

#include <QString>

#include <string>

namespace qf {

class S;

// The reason for the errno of a failed read (saving false) or write (saving true) of path, in
// the language of s. A missing path is a missing folder when saving (a save creates the file)
// or when the folder is gone too.
std::string fileErrorReason(const S& s, int errorNumber, const QString& path, bool saving);

}  // namespace qf
