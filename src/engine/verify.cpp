#include "engine/verify.h"

namespace airfoldex {

bool CanVerify(FormatCode) { return false; }

std::vector<std::string_view> CarriedFields(FormatCode) { return {}; }

std::vector<std::string_view> FieldsNotCarried(const JobContext&) { return {}; }

std::vector<std::string> VerifyDestination(JobContext&, const std::filesystem::path&) { return {}; }

}  // namespace airfoldex
