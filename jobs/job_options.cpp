#include "jobs/job_options.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "platform/cp932.h"

namespace jobs {
namespace {

const char k_tag[] = "zolk-options ";
const char k_skip_cache[] = "skip-cache-folders";
const char k_larger_than[] = "exclude-larger-than";
const char k_keep[] = "keep";
const char k_exclude[] = "exclude";
const char k_default_policy[] = "all=2 daily=30 weekly=26 monthly=24 yearly=on";

bool needs_escape(unsigned char c) { return c == '%' || c == ';' || c < 0x20 || c == 0x7F; }

std::string escaped(const std::string& value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (!needs_escape(c)) {
      out.push_back(ch);
      continue;
    }
    out.push_back('%');
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0xF]);
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// nullopt for a '%' without two hex digits, or a byte that should have been escaped.
std::optional<std::string> unescaped(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c != '%') {
      if (needs_escape(c)) return std::nullopt;
      out.push_back(value[i]);
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    const int high = hex_digit(value[i + 1]);
    const int low = hex_digit(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

bool all_digits(const std::string& s, size_t max_digits) {
  if (s.empty() || s.size() > max_digits) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<uint64_t> decimal(const std::string& s) {
  if (!all_digits(s, 20)) return std::nullopt;
  uint64_t v = 0;
  for (const char c : s) {
    const auto digit = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

bool valid_key(const std::string& key) {
  if (key.empty()) return false;
  for (const char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

// The entries of a stored text, split at ';' (never inside an escape: ';' is always escaped).
std::vector<std::string> entries_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Takes one stored entry into `into`; false when it cannot be read.
bool take_entry(const std::string& entry, job_options& into, std::set<std::string>& seen) {
  const size_t equals = entry.find('=');
  if (equals == std::string::npos) return false;
  const std::string key = entry.substr(0, equals);
  if (!valid_key(key)) return false;
  const std::optional<std::string> value = unescaped(entry.substr(equals + 1));
  if (!value) return false;
  if (key == k_exclude) {
    if (value->empty()) return false;
    into.exclude.push_back(*value);
    return true;
  }
  const bool known = key == k_skip_cache || key == k_larger_than || key == k_keep;
  if (!known) {
    into.unknown.push_back(entry);
    return true;
  }
  // A second value of a single option would be lost on the next write: it is not taken.
  if (!seen.insert(key).second) return false;
  if (key == k_keep) {
    into.keep = *value;
  } else if (key == k_skip_cache) {
    if (*value != "on" && *value != "off") return false;
    into.skip_cache_folders = *value == "on";
  } else {
    const std::optional<uint64_t> bytes = decimal(*value);
    if (!bytes) return false;
    into.exclude_larger_than = *bytes;
  }
  return true;
}

// The version a tag entry names; 0 when the entry is no tag.
int tag_version(const std::string& entry) {
  const std::string tag = k_tag;
  if (entry.compare(0, tag.size(), tag) != 0) return 0;
  const std::string number = entry.substr(tag.size());
  if (!all_digits(number, 6)) return 0;
  return std::stoi(number);
}

std::vector<std::string> stored_entries(const job_options& options) {
  std::vector<std::string> out;
  out.push_back(std::string(k_skip_cache) + "=" + (options.skip_cache_folders ? "on" : "off"));
  out.push_back(std::string(k_larger_than) + "=" + std::to_string(options.exclude_larger_than));
  out.push_back(std::string(k_keep) + "=" + escaped(options.keep));
  for (const std::string& pattern : options.exclude) {
    out.push_back(std::string(k_exclude) + "=" + escaped(pattern));
  }
  out.insert(out.end(), options.unknown.begin(), options.unknown.end());
  return out;
}

options_overflow overflow_of(const std::string& entry, bool one_entry, size_t too_long) {
  options_overflow o;
  o.one_entry = one_entry;
  const size_t equals = entry.find('=');
  o.key = entry.substr(0, equals);
  o.value = unescaped(entry.substr(equals + 1)).value_or(entry.substr(equals + 1));
  o.too_long = too_long;
  return o;
}

std::string u(const char* utf8) { return cp932::from_unicode(utf8); }

std::string option_label(const std::string& key) {
  if (key == k_exclude) return u("除外パターン");
  if (key == k_keep) return u("世代の保持");
  return key;
}

}  // namespace

bool job_options::operator==(const job_options& other) const {
  return exclude == other.exclude && exclude_larger_than == other.exclude_larger_than &&
         skip_cache_folders == other.skip_cache_folders && keep == other.keep &&
         unknown == other.unknown;
}

job_options default_job_options() {
  job_options o;
  o.skip_cache_folders = true;
  o.keep = k_default_policy;
  return o;
}

options_read read_job_options(const job_record& record) {
  options_read out;
  std::vector<std::string> entries;
  for (int n = k_first_option_text; n <= k_last_option_text; ++n) {
    if (record.text(n).empty()) continue;
    for (std::string& e : entries_of(record.text(n))) {
      if (!e.empty()) entries.push_back(std::move(e));
    }
  }
  if (entries.empty()) return out;
  // The tag opens text 5; anything else there is no option text of ours.
  out.version = record.text(k_first_option_text).empty() ? 0 : tag_version(entries.front());
  if (out.version > k_options_version) {
    out.state = options_state::newer_version;
    return out;
  }
  out.state = options_state::read;
  if (out.version != k_options_version) {
    out.state = options_state::damaged;
    out.unreadable = entries;
    return out;
  }
  std::set<std::string> seen;
  for (size_t i = 1; i < entries.size(); ++i) {
    if (!take_entry(entries[i], out.options, seen)) out.unreadable.push_back(entries[i]);
  }
  if (!out.unreadable.empty()) out.state = options_state::damaged;
  return out;
}

std::optional<options_overflow> write_job_options(job_record& record, const job_options& options) {
  std::vector<std::string> texts{std::string(k_tag) + std::to_string(k_options_version)};
  std::vector<std::string> first_entry{std::string()};  // the first entry of each text
  for (const std::string& entry : stored_entries(options)) {
    if (entry.size() > k_max_text_length) {
      return overflow_of(entry, true, entry.size() - k_max_text_length);
    }
    if (texts.back().size() + 1 + entry.size() <= k_max_text_length) {
      texts.back() += ";" + entry;
      continue;
    }
    texts.push_back(entry);
    first_entry.push_back(entry);
  }
  const size_t capacity = k_last_option_text - k_first_option_text + 1;
  if (texts.size() > capacity) {
    size_t beyond = 0;
    for (size_t i = capacity; i < texts.size(); ++i) beyond += texts[i].size();
    return overflow_of(first_entry[capacity], false, beyond);
  }
  for (int n = k_first_option_text; n <= k_last_option_text; ++n) {
    const size_t i = static_cast<size_t>(n - k_first_option_text);
    if (i < texts.size()) {
      replace_text(record.slot(n), texts[i]);
    } else {
      record.slot(n).reset();
    }
  }
  return std::nullopt;
}

std::string options_problem_text(const options_read& read, const std::string& job_name) {
  const std::string job = u("ジョブ「") + job_name + u("」のオプション");
  switch (read.state) {
    case options_state::none:
    case options_state::read:
      return std::string();
    case options_state::newer_version:
      return job + u("は新しい形式（版 ") + std::to_string(read.version) +
             u("）で保存されているため、使えません。\r\nオプションは変更せずにそのまま残します。");
    case options_state::damaged:
      break;
  }
  return job + u("の一部（") + std::to_string(read.unreadable.size()) +
         u(" 項目）が壊れていて読めません。読めたオプションだけを使います。"
           "\r\nオプションを変更するまで、壊れた部分もそのまま残します。");
}

std::string options_overflow_text(const options_overflow& overflow) {
  const std::string option = option_label(overflow.key) + u("「") + overflow.value + u("」");
  const std::string over = std::to_string(overflow.too_long);
  if (overflow.one_entry) {
    return option + u("が長すぎるため、ジョブのオプションを保存できません（") + over +
           u(" バイト超過）。\r\n1 項目に保存できるのは ") + std::to_string(k_max_text_length) +
           u(" バイトまでです。短くして下さい。");
  }
  return u("ジョブのオプションが設定ファイルに収まらないため、保存できません（") + over +
         u(" バイト超過、") + option + u(" から後）。\r\n除外パターンを減らすか短くして下さい。");
}

bool policy_text_looks_valid(const std::string& policy) {
  if (policy == "off") return true;
  std::set<std::string> seen;
  size_t start = 0;
  while (start < policy.size()) {
    if (policy[start] == ' ') {
      ++start;
      continue;
    }
    const size_t end = std::min(policy.find(' ', start), policy.size());
    const std::string token = policy.substr(start, end - start);
    start = end;
    const size_t equals = token.find('=');
    if (equals == std::string::npos) return false;
    const std::string key = token.substr(0, equals);
    const std::string value = token.substr(equals + 1);
    if (!seen.insert(key).second) return false;
    if (key == "yearly") {
      if (value != "on" && value != "off") return false;
    } else if (key == "free") {
      const size_t point = value.find('.');
      const std::string whole = value.substr(0, point);
      if (!all_digits(whole, 9)) return false;
      if (point != std::string::npos && !all_digits(value.substr(point + 1), 9)) return false;
    } else if (key == "all" || key == "daily" || key == "weekly" || key == "monthly" ||
               key == "max") {
      if (!all_digits(value, 9)) return false;
    } else {
      return false;
    }
  }
  return !seen.empty();
}

std::optional<uint64_t> parse_size_text(const std::string& text) {
  std::string digits = text;
  int shift = 0;
  if (!digits.empty()) {
    const char last = digits.back();
    const char upper = last >= 'a' && last <= 'z' ? static_cast<char>(last - 'a' + 'A') : last;
    const size_t unit = std::string("KMGT").find(upper);
    if (unit != std::string::npos) {
      shift = 10 * static_cast<int>(unit + 1);
      digits.pop_back();
    }
  }
  const std::optional<uint64_t> number = decimal(digits);
  if (!number) return std::nullopt;
  if (shift > 0 && *number > (UINT64_MAX >> shift)) return std::nullopt;
  return *number << shift;
}

std::string size_text(uint64_t bytes) {
  static const char units[] = "KMGT";
  int unit = 0;
  while (bytes != 0 && unit < 4 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++unit;
  }
  return std::to_string(bytes) + (unit > 0 ? std::string(1, units[unit - 1]) : std::string());
}

}  // namespace jobs
