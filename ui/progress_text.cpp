#include "ui/progress_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/common/progress_estimate.h"
#include "ui/window_texts.h"

namespace ui {

std::string grouped_count(int64_t n) {
  // Unsigned, so the lowest int64_t has a magnitude too.
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits;
  int in_group = 0;
  do {
    if (in_group == 3) {
      digits.insert(digits.begin(), ',');
      in_group = 0;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
    ++in_group;
  } while (magnitude != 0);
  return n < 0 ? "-" + digits : digits;
}

std::string byte_size_text(int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* const k_units[] = {"KiB", "MiB", "GiB"};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // A value that one decimal would round up to 1024.0 is shown in the next unit.
  while (value >= 1023.95 && unit + 1 < std::size(k_units)) {
    value /= 1024;
    ++unit;
  }
  char out[48];
  std::snprintf(out, sizeof out, "%.1f %s", value, k_units[unit]);
  return out;
}

std::string progress_counts_text(const engine::progress_facts& facts, double elapsed_seconds) {
  if (facts.entries_total <= 0 && facts.entries_done <= 0 && facts.bytes_total <= 0) return {};
  std::string out = grouped_count(facts.entries_done) + " / " + grouped_count(facts.entries_total) +
                    " " + text(wt::entries_unit);
  if (facts.bytes_total > 0) {
    out += "  " + byte_size_text(facts.bytes_done) + " / " + byte_size_text(facts.bytes_total);
  }
  const int64_t left = engine::seconds_left(facts, elapsed_seconds);
  if (left >= 0) out += "  " + text(wt::time_left) + engine::duration_text(left);
  return out;
}

// Worded as zolk-cli closes a run, so a user reads the same counts in either front end.
std::string closing_summary_text(bool backup, const engine::run_summary& summary,
                                 double elapsed_seconds) {
  if (summary.refused) return std::string();
  const auto count = [](wt what, int64_t n) {
    return text(what) + " " + std::to_string(n) + text(wt::summary_unit);
  };
  std::string out = summary.stopped ? text(wt::summary_stopped) : std::string();
  if (backup) {
    out += count(wt::summary_copied, summary.copied) + count(wt::summary_moved, summary.moved);
  } else {
    out += count(wt::summary_restored, summary.copied);
  }
  out += count(wt::summary_failed, summary.failed);
  if (summary.skipped > 0) out += count(wt::summary_skipped, summary.skipped);
  const auto seconds = static_cast<int64_t>(std::floor(std::max(elapsed_seconds, 0.0)));
  return out + text(wt::summary_elapsed) + engine::duration_text(seconds);
}

}  // namespace ui
