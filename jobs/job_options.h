// A job's options (exclusions, retention policy) and how they are kept in the job record.
//
// They live in the record's reserved texts 5 to 12, which older settings files leave absent and
// other programs keep and write back as they are. The stored form:
//   text 5 begins with the tag entry "zolk-options 1"; texts 5 to 12 then hold entries
//   "key=value", separated by ';' inside a text. An entry never spans two texts, and texts
//   after the last one used are absent. Known keys:
//     skip-cache-folders=on|off   exclude-larger-than=<bytes, decimal>   keep=<policy text>
//     exclude=<pattern>           (one entry per pattern, in order)
//   Any other well-formed entry ("key=value", key of lower-case letters, digits and '-') is kept
//   and written back after the known ones.
//   In a value, '%', ';' and the control bytes 0x00-0x1F and 0x7F are written "%XX" (two
//   upper-case hex digits). None of them can be the trail byte of a double-byte character
//   (trail bytes are 0x40-0x7E and 0x80-0xFC), so the escaping works byte by byte and leaves
//   every CP932 character, 0x5C trail bytes included, exactly as it is.
//
// Reading never changes a record. Only write_job_options changes texts 5 to 12, so a record
// whose options could not be read is written back byte for byte unless the user changes them.
// No toolkit, no OS access.
#ifndef ZOLK_JOBS_JOB_OPTIONS_H
#define ZOLK_JOBS_JOB_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jobs/job_list.h"

namespace jobs {

// The reserved texts that hold the options.
constexpr int k_first_option_text = 5;
constexpr int k_last_option_text = 12;

// The version of the stored form this program writes and reads.
constexpr int k_options_version = 1;

// What a job asks of its runs. Texts are CP932.
struct job_options {
  std::vector<std::string> exclude;  // patterns, in the order given; never empty texts
  uint64_t exclude_larger_than = 0;  // bytes; 0 = no limit
  bool skip_cache_folders = false;   // leave out folders marked by a CACHEDIR.TAG
  std::string keep;                  // the retention policy text; empty = none, "off" = never prune
  // Entries of keys this program does not know (a later version's), as stored ("key=value",
  // still escaped), written back after the known ones.
  std::vector<std::string> unknown;

  bool operator==(const job_options& other) const;
  bool operator!=(const job_options& other) const { return !(*this == other); }
};

// The options a newly registered job gets: cache folders skipped and the policy
// "all=2 daily=30 weekly=26 monthly=24 yearly=on"; no exclusions, no size limit.
job_options default_job_options();

// What reading a record's options found.
enum class options_state {
  none,           // texts 5 to 12 absent or empty: a job from an older settings file
  read,           // read whole
  damaged,        // something could not be read: `options` holds what could
  newer_version,  // written by a later version of the stored form: nothing is interpreted
};

struct options_read {
  options_state state = options_state::none;
  job_options options;                  // what could be read (empty for none and newer_version)
  std::vector<std::string> unreadable;  // damaged: the stored entries that could not be read
  int version = 0;                      // newer_version: the version found
};

// Reads the options of `record`. Never changes it.
options_read read_job_options(const job_record& record);

// Why a set of options cannot be stored.
struct options_overflow {
  // True when one entry alone is longer than a text can hold; false when the entries together
  // need more than texts 5 to 12.
  bool one_entry = false;
  std::string key;      // the entry that does not fit (one_entry), or the first that found no room
  std::string value;    // its value (CP932, unescaped)
  size_t too_long = 0;  // by how many stored bytes
};

// Stores `options` in texts 5 to 12 of `record` (unused ones absent). When they do not fit, the
// record is left unchanged and the overflow is returned: nothing is ever cut.
std::optional<options_overflow> write_job_options(job_record& record, const job_options& options);

// A warning for the user about the options of the job named `job_name` (CP932), for a read that
// was damaged or found a newer version; empty otherwise.
std::string options_problem_text(const options_read& read, const std::string& job_name);

// A message for the user whose options did not fit (CP932).
std::string options_overflow_text(const options_overflow& overflow);

// True when `policy` has the shape of a retention policy: "off", or space-separated key=value
// tokens with keys all, daily, weekly, monthly, max (whole numbers), yearly (on|off) and free
// (a decimal number), each key at most once. A light check: the policy's own parser decides
// what it means.
bool policy_text_looks_valid(const std::string& policy);

// A size as typed: whole number with an optional K, M, G or T (powers of 1024, either case).
// nullopt for anything else or a size beyond 64 bits.
std::optional<uint64_t> parse_size_text(const std::string& text);
// A size in that notation with the largest unit that divides it ("500M", "2G", "1000").
std::string size_text(uint64_t bytes);

}  // namespace jobs

#endif
