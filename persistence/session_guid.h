// Session identifiers: sequential UUIDs in their 36-character text form,
// upper case, no braces. The time comes first, so identifiers made one after
// the other sort in the order they were made; a per-process random node part
// keeps two machines apart.
#pragma once

#include <string>

namespace lintrova {

std::string NewSessionGuid();

}  // namespace lintrova
