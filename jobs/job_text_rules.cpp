#include "jobs/job_text_rules.h"

namespace jobs {

bool has_control_character(const std::string& cp932_text) {
  for (const char c : cp932_text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace jobs
