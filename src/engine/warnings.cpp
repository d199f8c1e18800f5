#include "engine/warnings.h"

namespace airfoldex {

bool IsLoss(const Diagnostic&) { return false; }

void NoteLosses(JobContext&, const std::vector<std::string>&, const std::string&) {}

std::vector<std::string> FileWarnings(const Session&) { return {}; }

}  // namespace airfoldex
