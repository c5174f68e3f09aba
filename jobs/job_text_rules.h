// What a job's name and comment may hold, for every front end that registers or renames a job.
#ifndef ZOLK_JOBS_JOB_TEXT_RULES_H
#define ZOLK_JOBS_JOB_TEXT_RULES_H

#include <string>

namespace jobs {

// True when `cp932_text` holds a control character (a byte below 0x20, or 0x7F). A job's name
// and comment are shown on one line in every list and named on a command line: a job name or
// comment holding one is refused. (No byte of a double-byte character lies in that range.)
bool has_control_character(const std::string& cp932_text);

}  // namespace jobs

#endif
