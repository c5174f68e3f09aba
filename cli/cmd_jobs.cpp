// zolk-cli jobs and zolk-cli run: the jobs of the desktop program's settings file.
#include <cstdio>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/job_settings.h"
#include "platform/terminal.h"

namespace cli {
namespace {

int list_jobs(host::host& h, const std::string& settings_argument) {
  const loaded_jobs loaded = load_jobs(h, settings_argument);
  if (loaded.failure >= 0) return loaded.failure;
  bool whole = !loaded.damaged;
  for (const jobs::job_record* r = loaded.list.first(); r != nullptr; r = r->next) {
    if (r->job_kind != jobs::k_history_backup_kind) continue;
    whole = print_job(*r) && whole;
  }
  return whole ? k_exit_ok : k_exit_failed;
}

int run_job(host::host& h, const std::string& job_argument, const std::string& settings_argument) {
  const loaded_jobs loaded = load_jobs(h, settings_argument);
  if (loaded.failure >= 0) return loaded.failure;
  const jobs::job_record* r = job_named(loaded.list, host::text_from_terminal(job_argument));
  if (r != nullptr) {
    return run_backup(h, r->text(jobs::k_source_folder), r->text(jobs::k_destination_folder));
  }
  print_error("no job named \"" + job_argument + "\" in " + host::terminal_text(loaded.file.path) +
              " (zolk-cli jobs lists them)");
  return k_exit_usage;
}

}  // namespace

void add_job_commands(CLI::App& app, host::host& h, outcome& result) {
  // Option values must outlive this function: CLI11 writes them when it parses.
  static std::string list_settings, run_settings, job;
  const char* settings_help =
      "The settings file to read (default: Zcli.dat beside the program, else in the user's "
      "configuration folder, as the desktop program keeps it)";

  CLI::App* list = app.add_subcommand(
      "jobs",
      "List the history backup jobs, one a line: name, source, destination, comment "
      "(tab-separated); a job's options follow on lines of their own that begin with a tab");
  list->add_option("--settings", list_settings, settings_help);
  list->callback([&h, &result] { result.status = list_jobs(h, list_settings); });

  CLI::App* run = app.add_subcommand(
      "run",
      "Back up the first job named JOB, exactly as backup would on its folders (the same "
      "summary line, the same Ctrl-C)");
  run->add_option("JOB", job, "The job's name")->required();
  run->add_option("--settings", run_settings, settings_help);
  run->callback([&h, &result] { result.status = run_job(h, job, run_settings); });

  add_job_set_command(app, h, result);
}

}  // namespace cli
