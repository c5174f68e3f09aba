// zolk-cli job set: changes a job's options in the desktop program's settings file.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/job_settings.h"
#include "jobs/job_options.h"
#include "platform/terminal.h"

namespace cli {
namespace {

// The command line as typed (terminal encoding); unset options change nothing.
struct set_request {
  std::string job;
  std::string settings;
  std::vector<std::string> exclude;
  std::vector<std::string> no_exclude;
  bool clear_excludes = false;
  std::optional<std::string> larger_than;
  std::optional<std::string> skip_cache;
  std::optional<std::string> keep;

  bool changes_something() const {
    return !exclude.empty() || !no_exclude.empty() || clear_excludes || larger_than || skip_cache ||
           keep;
  }
};

// A usage error: the message with what was typed, and exit status 2.
int usage(ct message, const std::string& typed = std::string()) {
  print_error(host::terminal_text(text(message)) + typed);
  return k_exit_usage;
}

// `options` with the request's changes, in the order the options are listed: the excludes
// cleared, removed, added; then the single options. A usage error's exit status otherwise.
std::optional<int> apply(const set_request& request, jobs::job_options& options) {
  if (request.clear_excludes) options.exclude.clear();
  for (const std::string& typed : request.no_exclude) {
    const std::string pattern = host::text_from_terminal(typed);
    auto found = std::find(options.exclude.begin(), options.exclude.end(), pattern);
    if (found == options.exclude.end()) return usage(ct::set_not_excluded, typed);
    options.exclude.erase(found);
  }
  for (const std::string& typed : request.exclude) {
    const std::string pattern = host::text_from_terminal(typed);
    if (pattern.empty()) return usage(ct::set_empty_pattern);
    if (std::find(options.exclude.begin(), options.exclude.end(), pattern) ==
        options.exclude.end()) {
      options.exclude.push_back(pattern);
    }
  }
  if (request.larger_than) {
    const std::optional<uint64_t> bytes = jobs::parse_size_text(*request.larger_than);
    if (!bytes) return usage(ct::set_bad_size, *request.larger_than);
    options.exclude_larger_than = *bytes;
  }
  if (request.skip_cache) {
    if (*request.skip_cache != "on" && *request.skip_cache != "off") {
      return usage(ct::set_bad_switch, *request.skip_cache);
    }
    options.skip_cache_folders = *request.skip_cache == "on";
  }
  if (request.keep) {
    const std::string policy = host::text_from_terminal(*request.keep);
    if (!jobs::policy_text_looks_valid(policy)) return usage(ct::set_bad_keep, *request.keep);
    options.keep = policy;
  }
  return std::nullopt;
}

// The options a request starts from; nullopt when they must not be changed (told).
std::optional<jobs::job_options> current_options(const jobs::options_read& read,
                                                 const std::string& job_name) {
  if (read.state == jobs::options_state::read || read.state == jobs::options_state::none) {
    // A job of an older settings file has no options: the request sets only what it names,
    // never a new job's defaults (a retention policy it did not ask for would prune).
    return read.options;
  }
  print_error_text(jobs::options_problem_text(read, job_name));
  if (read.state == jobs::options_state::newer_version) {
    // Writing our version over them would lose what the later version keeps there.
    print_error_text(text(ct::set_newer_options));
    return std::nullopt;
  }
  return read.options;
}

int save(host::host& h, loaded_jobs& loaded) {
  if (jobs::save_settings(h, loaded.file, loaded.list) == jobs::save_status::saved) {
    return k_exit_ok;
  }
  print_error_text(text(ct::set_not_saved_1) + loaded.file.path + text(ct::set_not_saved_2));
  return k_exit_failed;
}

int set_options(host::host& h, const set_request& request) {
  if (!request.changes_something()) return usage(ct::set_nothing);
  loaded_jobs loaded = load_jobs(h, request.settings);
  if (loaded.failure >= 0) return loaded.failure;
  if (loaded.damaged) {
    // Saving would drop what could not be read; the desktop program sets it aside first.
    print_error_text(text(ct::set_damaged_file_1) + loaded.file.path +
                     text(ct::set_damaged_file_2));
    return k_exit_failed;
  }
  jobs::job_record* job = job_named(loaded.list, host::text_from_terminal(request.job));
  if (job == nullptr) {
    print_error_text(text(ct::set_no_job_1) + host::text_from_terminal(request.job) +
                     text(ct::set_no_job_2) + loaded.file.path + text(ct::set_no_job_3));
    return k_exit_usage;
  }
  const jobs::options_read read = jobs::read_job_options(*job);
  std::optional<jobs::job_options> options = current_options(read, job->text(jobs::k_job_name));
  if (!options) return k_exit_failed;
  if (const std::optional<int> refused = apply(request, *options)) return *refused;
  if (const auto overflow = jobs::write_job_options(*job, *options)) {
    print_error_text(jobs::options_overflow_text(*overflow));
    return k_exit_failed;
  }
  const int status = save(h, loaded);
  if (status != k_exit_ok) return status;
  if (read.state == jobs::options_state::damaged) print_error_text(text(ct::set_dropped_damage));
  print_job(*job);
  return k_exit_ok;
}

}  // namespace

void add_job_set_command(CLI::App& app, host::host& h, outcome& result) {
  // Option values must outlive this function: CLI11 writes them when it parses.
  static set_request request;
  static std::string larger_than, skip_cache, keep;
  CLI::App* job = app.add_subcommand("job", "Change a registered job (job set)");
  job->require_subcommand(1, 1);
  CLI::App* set = job->add_subcommand(
      "set",
      "Change the options of the first job named JOB and save the settings file. A job from an "
      "older settings file has no options: only those given here are set. Prints the job and "
      "its options as jobs does");
  set->add_option("JOB", request.job, "The job's name")->required();
  set->add_option("--settings", request.settings,
                  "The settings file to change (default: the one jobs reads)")
      ->type_name("FILE");
  set->add_option("--exclude", request.exclude,
                  "Add an exclusion pattern (may be given more than once)")
      ->allow_extra_args(false)
      ->type_name("PAT");
  set->add_option("--no-exclude", request.no_exclude,
                  "Remove an exclusion pattern the job has (may be given more than once)")
      ->allow_extra_args(false)
      ->type_name("PAT");
  set->add_flag("--clear-excludes", request.clear_excludes,
                "Remove every exclusion pattern first (then --exclude adds)");
  CLI::Option* size =
      set->add_option(
             "--exclude-larger-than", larger_than,
             "Leave out files larger than SIZE: a whole number of bytes, or with K, M, G or T "
             "(powers of 1024): 500M, 2G; 0 for no limit")
          ->type_name("SIZE");
  CLI::Option* cache = set->add_option("--skip-cache-folders", skip_cache,
                                       "on: leave out folders marked by a CACHEDIR.TAG; off: keep "
                                       "them")
                           ->type_name("on|off");
  CLI::Option* policy =
      set->add_option(
             "--keep", keep,
             "The retention policy, as \"all=2 daily=30 weekly=26 monthly=24 yearly=on\" (keys all, "
             "daily, weekly, monthly, yearly, max, free), or off to never prune by policy")
          ->type_name("POLICY");
  set->callback([&h, &result, size, cache, policy] {
    if (*size) request.larger_than = larger_than;
    if (*cache) request.skip_cache = skip_cache;
    if (*policy) request.keep = keep;
    result.status = set_options(h, request);
  });
}

}  // namespace cli
