// The desktop program's settings file as zolk-cli's job commands read it, and how they show a
// job and its options.
#ifndef ZOLK_CLI_JOB_SETTINGS_H
#define ZOLK_CLI_JOB_SETTINGS_H

#include <string>

#include "jobs/job_list.h"
#include "jobs/settings_file.h"
#include "platform/host.h"

namespace cli {

// A loaded settings file, or the exit status that ends the command.
struct loaded_jobs {
  jobs::settings_file file;  // its path, header and load state, for a save
  jobs::job_list list;
  int failure = -1;  // an exit status when the file could not be used
  bool damaged = false;
};

// Reads the file `settings_argument` names (as typed), or the desktop program's own when it is
// empty. A missing named file is a usage error, a missing own file an empty list; a file that
// cannot be read fails; a damaged one gives its whole records (told on standard error).
loaded_jobs load_jobs(host::host& h, const std::string& settings_argument);

// The first history backup job named `name` (CP932); null when there is none.
jobs::job_record* job_named(const jobs::job_list& list, const std::string& name);

// Prints a job's line (name, source, destination, comment, separated by tabs) and, after it,
// one line for each of its options: a tab, a label, a tab and the value. A job without options
// prints its line alone. A warning about options that could not be read goes to standard error.
// False when the options could not be read whole.
bool print_job(const jobs::job_record& record);

// Prints a CP932 message of one or more lines (CR LF between them) on standard error.
void print_error_text(const std::string& cp932_text);

}  // namespace cli

#endif
