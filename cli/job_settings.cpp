#include "cli/job_settings.h"

#include <algorithm>
#include <cstdio>

#include "cli/cli_texts.h"
#include "cli/console.h"
#include "jobs/job_options.h"
#include "platform/terminal.h"

namespace cli {
namespace {

// A text as one tab-separated field: tabs and line breaks, which a field can hold only
// when pasted, would split the line, so they become spaces.
std::string field(const std::string& cp932_text) {
  std::string text = host::terminal_text(cp932_text);
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

void print_option(ct label, const std::string& cp932_value) {
  std::printf("\t%s\t%s\n", field(text(label)).c_str(), field(cp932_value).c_str());
}

void print_options(const jobs::job_options& o) {
  for (const std::string& pattern : o.exclude) print_option(ct::option_exclude, pattern);
  print_option(ct::option_larger_than,
               o.exclude_larger_than == 0
                   ? text(ct::option_none)
                   : jobs::size_text(o.exclude_larger_than) + text(ct::option_larger_than_1));
  print_option(ct::option_skip_cache,
               text(o.skip_cache_folders ? ct::option_excluded : ct::option_not_excluded));
  print_option(ct::option_keep, o.keep.empty() ? text(ct::option_none) : o.keep);
  for (const std::string& entry : o.unknown) print_option(ct::option_other, entry);
}

}  // namespace

loaded_jobs load_jobs(host::host& h, const std::string& settings_argument) {
  loaded_jobs out;
  const bool named = !settings_argument.empty();
  out.file.path =
      named ? host::path_from_terminal(settings_argument) : jobs::default_settings_path(h);
  jobs::load_options options;
  options.create_when_missing = false;  // only a change the user asked for writes the file
  const jobs::load_result r = jobs::load_settings(h, out.file, out.list, options);
  switch (r.status) {
    case jobs::load_status::loaded:
    case jobs::load_status::created:
      break;
    case jobs::load_status::missing:
      // No file where the desktop program would keep one means no job yet; a file the user
      // named must be there.
      if (named) {
        print_error("no settings file " + host::terminal_text(out.file.path));
        out.failure = k_exit_usage;
      }
      break;
    case jobs::load_status::damaged:
      print_error("the settings file " + host::terminal_text(out.file.path) +
                  " is damaged; only its whole records are used");
      out.damaged = true;
      break;
    case jobs::load_status::unreadable:
    case jobs::load_status::create_failed:
      print_error("cannot read the settings file " + host::terminal_text(out.file.path));
      out.failure = k_exit_failed;
      break;
  }
  return out;
}

jobs::job_record* job_named(const jobs::job_list& list, const std::string& name) {
  for (jobs::job_record* r = list.first(); r != nullptr; r = r->next) {
    if (r->job_kind == jobs::k_history_backup_kind && r->text(jobs::k_job_name) == name) return r;
  }
  return nullptr;
}

bool print_job(const jobs::job_record& record) {
  std::printf("%s\t%s\t%s\t%s\n", field(record.text(jobs::k_job_name)).c_str(),
              field(record.text(jobs::k_source_folder)).c_str(),
              field(record.text(jobs::k_destination_folder)).c_str(),
              field(record.text(jobs::k_job_comment)).c_str());
  const jobs::options_read read = jobs::read_job_options(record);
  if (read.state == jobs::options_state::read || read.state == jobs::options_state::damaged) {
    print_options(read.options);
  }
  if (read.state == jobs::options_state::none || read.state == jobs::options_state::read) {
    return true;
  }
  // After the lines already written, so the warning stands beside the job it is about.
  std::fflush(stdout);
  print_error_text(jobs::options_problem_text(read, record.text(jobs::k_job_name)));
  return false;
}

void print_error_text(const std::string& cp932_text) {
  size_t start = 0;
  while (start <= cp932_text.size()) {
    const size_t end = std::min(cp932_text.find("\r\n", start), cp932_text.size());
    print_error(host::terminal_text(cp932_text.substr(start, end - start)));
    start = end + 2;
  }
}

}  // namespace cli
