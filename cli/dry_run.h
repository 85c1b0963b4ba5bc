// What `lintrova-cli --dry-run` prints: the connection that the command line
// (or the stored settings) selects, one "name: value" line each, or with
// --json one JSON object with the same facts.
#pragma once

#include <string>

#include "app/lintrova_app.h"

namespace lintrova {

std::string DescribeConnection(const CLintrovaApp& app);
std::string DescribeConnectionJson(const CLintrovaApp& app);

}  // namespace lintrova
