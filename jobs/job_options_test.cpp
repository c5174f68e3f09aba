#include "jobs/job_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "jobs/settings_bytes.h"
#include "jobs/settings_file.h"
#include "platform/cp932.h"

namespace {

using jobs::job_options;
using jobs::options_state;

const std::string k_header = settings_bytes::created_header();

// The file content for `blocks`, parsed into `list`; the parse must be whole.
void parse(const std::string& bytes, jobs::job_list& list) {
  jobs::header_bytes header{};
  ASSERT_EQ(jobs::parse_settings(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                 header, list),
            jobs::load_status::loaded);
}

std::string written(const jobs::job_list& list) {
  jobs::header_bytes header{};
  const std::string h = settings_bytes::created_header();
  std::copy(h.begin(), h.end(), header.begin());
  return jobs::settings_bytes(header, list);
}

// A job block with texts 5 onwards as given.
std::string job_with(const std::vector<std::optional<std::string>>& option_texts) {
  std::vector<std::optional<std::string>> texts{std::string("job"), std::string("c"),
                                                std::string("/s"), std::string("/d")};
  texts.insert(texts.end(), option_texts.begin(), option_texts.end());
  return settings_bytes::block(0, 'a', texts);
}

std::string u(const char* utf8) { return cp932::from_unicode(utf8); }

TEST(JobOptions, ANewJobsDefaultsAreStoredInTextFiveAndReadBack) {
  jobs::job_record record;
  ASSERT_FALSE(jobs::write_job_options(record, jobs::default_job_options()));
  EXPECT_EQ(record.slot(5), settings_bytes::default_options_text());
  for (int n = 6; n <= 12; ++n) EXPECT_FALSE(record.slot(n)) << n;
  const jobs::options_read read = jobs::read_job_options(record);
  EXPECT_EQ(read.state, options_state::read);
  EXPECT_EQ(read.options, jobs::default_job_options());
  EXPECT_TRUE(read.options.skip_cache_folders);
  EXPECT_EQ(read.options.keep, "all=2 daily=30 weekly=26 monthly=24 yearly=on");
  EXPECT_TRUE(read.options.exclude.empty());
  EXPECT_EQ(read.options.exclude_larger_than, 0u);
}

TEST(JobOptions, OddPatternsAreStoredWithoutZeroBytesAndReadBackExactly) {
  job_options o;
  o.exclude = {
      "\x95\x5C",           // 表: its trail byte is a backslash
      "\x95\x5C;\x83\x5C",  // 表;ソ
      "a b=c\\d",           // space, '=', backslash
      "100%;%41",           // the escape byte itself and what looks like an escape
      "tab\there\r\n",
      "\x81",  // a lone lead byte at the end of a pattern, before the separator
      std::string("nul\0in", 6),
  };
  o.exclude_larger_than = 500ull << 20;
  o.keep = "off";
  jobs::job_record record;
  ASSERT_FALSE(jobs::write_job_options(record, o));
  const std::string& stored = *record.slot(5);
  EXPECT_TRUE(jobs::fits_settings_text(stored));
  EXPECT_NE(stored.find("exclude=\x95\x5C;"), std::string::npos) << stored;
  EXPECT_NE(stored.find("exclude=\x95\x5C%3B\x83\x5C;"), std::string::npos) << stored;
  EXPECT_NE(stored.find("exclude=a b=c\\d;"), std::string::npos) << stored;
  EXPECT_NE(stored.find("exclude=100%25%3B%2541;"), std::string::npos) << stored;
  EXPECT_NE(stored.find("exclude=\x81;"), std::string::npos) << stored;
  EXPECT_NE(stored.find("exclude=nul%00in"), std::string::npos) << stored;

  // Through the file's bytes and back.
  jobs::job_list list;
  list.append(std::make_unique<jobs::job_record>(record));
  jobs::job_list again;
  parse(written(list), again);
  const jobs::options_read read = jobs::read_job_options(*again.first());
  EXPECT_EQ(read.state, options_state::read);
  EXPECT_EQ(read.options, o);
  EXPECT_EQ(written(again), written(list));
}

TEST(JobOptions, AJobFromAnOlderFileHasNoOptionsAndIsWrittenBackUnchanged) {
  for (const std::string& block :
       {settings_bytes::job_block(1, "old", "c", "/s", "/d"),
        job_with({std::string(), std::string(), std::nullopt, std::string()})}) {
    jobs::job_list list;
    parse(k_header + block, list);
    const jobs::options_read read = jobs::read_job_options(*list.first());
    EXPECT_EQ(read.state, options_state::none);
    EXPECT_EQ(read.options, job_options());
    EXPECT_EQ(jobs::options_problem_text(read, "old"), "");
    EXPECT_EQ(written(list), k_header + block);
  }
}

TEST(JobOptions, UnknownKeysAreKeptAndWrittenBackWhenOptionsChange) {
  jobs::job_list list;
  parse(k_header + job_with({std::string("zolk-options 1;schedule=daily 03%3B00;"
                                         "skip-cache-folders=off;exclude-larger-than=1024;keep="),
                             std::nullopt, std::string("exclude=*.tmp;later-key=")}),
        list);
  jobs::job_record& record = *list.first();
  jobs::options_read read = jobs::read_job_options(record);
  ASSERT_EQ(read.state, options_state::read);
  EXPECT_EQ(read.options.unknown,
            (std::vector<std::string>{"schedule=daily 03%3B00", "later-key="}));
  EXPECT_EQ(read.options.exclude, std::vector<std::string>{"*.tmp"});
  EXPECT_EQ(read.options.exclude_larger_than, 1024u);
  EXPECT_FALSE(read.options.skip_cache_folders);

  read.options.exclude.push_back("cache/");
  ASSERT_FALSE(jobs::write_job_options(record, read.options));
  EXPECT_EQ(record.slot(5), std::string("zolk-options 1;skip-cache-folders=off;"
                                        "exclude-larger-than=1024;keep=;exclude=*.tmp;"
                                        "exclude=cache/;schedule=daily 03%3B00;later-key="));
  for (int n = 6; n <= 12; ++n) EXPECT_FALSE(record.slot(n)) << n;
  EXPECT_EQ(jobs::read_job_options(record).options, read.options);
}

TEST(JobOptions, DamagedOptionsGiveWhatCanBeReadAWarningAndTheRecordStaysAsLoaded) {
  const std::string damaged_block = job_with(
      {std::string("zolk-options 1;exclude=good;exclude=%Z1;skip-cache-folders=maybe;noequals;"
                   "keep=daily=3;keep=daily=4;exclude-larger-than=99999999999999999999"),
       std::string("exclude=raw\x01"
                   "control"),
       std::string("ok-key=1")});
  jobs::job_list list;
  parse(k_header + damaged_block, list);
  const jobs::options_read read = jobs::read_job_options(*list.first());
  EXPECT_EQ(read.state, options_state::damaged);
  EXPECT_EQ(read.options.exclude, std::vector<std::string>{"good"});
  EXPECT_EQ(read.options.keep, "daily=3");
  EXPECT_EQ(read.options.unknown, std::vector<std::string>{"ok-key=1"});
  EXPECT_EQ(read.unreadable.size(), 6u);
  const std::string warning = jobs::options_problem_text(read, "\x95\x5C");
  EXPECT_NE(warning.find(u("ジョブ「") + "\x95\x5C" + u("」")), std::string::npos);
  EXPECT_NE(warning.find("6"), std::string::npos);
  EXPECT_EQ(written(list), k_header + damaged_block);

  // Texts 5 to 12 that are not ours at all: nothing is taken, everything is kept.
  for (const auto& foreign :
       {std::vector<std::optional<std::string>>{std::string("C:\\tools\\other.exe"),
                                                std::string("x=1")},
        std::vector<std::optional<std::string>>{std::nullopt, std::string("zolk-options 1")},
        std::vector<std::optional<std::string>>{std::string("zolk-options x;keep=off")}}) {
    jobs::job_list other;
    parse(k_header + job_with(foreign), other);
    const jobs::options_read r = jobs::read_job_options(*other.first());
    EXPECT_EQ(r.state, options_state::damaged);
    EXPECT_EQ(r.options, job_options());
    EXPECT_FALSE(r.unreadable.empty());
    EXPECT_EQ(written(other), k_header + job_with(foreign));
  }
}

TEST(JobOptions, OptionsOfANewerVersionAreNotInterpretedButKept) {
  const std::string block = job_with({std::string("zolk-options 2;exclude=a;whatever")});
  jobs::job_list list;
  parse(k_header + block, list);
  const jobs::options_read read = jobs::read_job_options(*list.first());
  EXPECT_EQ(read.state, options_state::newer_version);
  EXPECT_EQ(read.version, 2);
  EXPECT_EQ(read.options, job_options());
  EXPECT_NE(jobs::options_problem_text(read, "job").find(u("（版 2）")), std::string::npos);
  EXPECT_EQ(written(list), k_header + block);
}

TEST(JobOptions, OptionsThatDoNotFitAreRefusedWholeAndNeverCut) {
  jobs::job_record record;
  ASSERT_FALSE(jobs::write_job_options(record, jobs::default_job_options()));
  const jobs::job_record before = record;

  // One pattern as long as a text can hold goes into a text of its own; one byte more cannot.
  job_options fits = jobs::default_job_options();
  fits.exclude = {std::string(jobs::k_max_text_length - 8, 'p')};
  ASSERT_FALSE(jobs::write_job_options(record, fits));
  EXPECT_EQ(record.slot(6), "exclude=" + fits.exclude[0]);
  EXPECT_EQ(jobs::read_job_options(record).options, fits);

  job_options one_long = fits;
  one_long.exclude = {std::string(jobs::k_max_text_length - 8, 'p') + ";"};  // escaped: 3 bytes
  std::optional<jobs::options_overflow> o = jobs::write_job_options(record, one_long);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->one_entry);
  EXPECT_EQ(o->key, "exclude");
  EXPECT_EQ(o->value, one_long.exclude[0]);
  EXPECT_EQ(o->too_long, 3u);
  EXPECT_EQ(jobs::read_job_options(record).options, fits);  // unchanged

  // Many patterns: texts 5 to 12 are full before the last ones.
  job_options many = jobs::default_job_options();
  for (int i = 0; i < 40; ++i) many.exclude.push_back(std::string(60, 'a' + i % 26));
  o = jobs::write_job_options(record, many);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->one_entry);
  EXPECT_EQ(o->key, "exclude");
  EXPECT_GT(o->too_long, 0u);
  const std::string message = jobs::options_overflow_text(*o);
  EXPECT_NE(message.find(std::to_string(o->too_long) + u(" バイト超過")), std::string::npos);
  EXPECT_EQ(jobs::read_job_options(record).options, fits);

  // Fewer options leave the texts they no longer need absent.
  ASSERT_FALSE(jobs::write_job_options(record, jobs::default_job_options()));
  for (int n = 5; n <= 12; ++n) EXPECT_EQ(record.slot(n), before.slot(n)) << n;
}

TEST(JobOptions, PolicyTextsAreCheckedForShapeOnly) {
  for (const char* good : {"all=2 daily=30 weekly=26 monthly=24 yearly=on", "off", "max=5",
                           "free=1.5 yearly=off", "daily=7  weekly=4", "free=10"}) {
    EXPECT_TRUE(jobs::policy_text_looks_valid(good)) << good;
  }
  for (const char* bad :
       {"", " ", "daily", "daily=", "daily=x", "hourly=3", "yearly=yes", "daily=1 daily=2",
        "free=1.", "free=.5", "off daily=1", "Daily=1", "daily=-1"}) {
    EXPECT_FALSE(jobs::policy_text_looks_valid(bad)) << bad;
  }
}

TEST(JobOptions, SizesAreTypedAndShownInPowersOf1024) {
  EXPECT_EQ(jobs::parse_size_text("0"), 0u);
  EXPECT_EQ(jobs::parse_size_text("1000"), 1000u);
  EXPECT_EQ(jobs::parse_size_text("500M"), 500ull << 20);
  EXPECT_EQ(jobs::parse_size_text("2g"), 2ull << 30);
  EXPECT_EQ(jobs::parse_size_text("3K"), 3072u);
  EXPECT_EQ(jobs::parse_size_text("16777215T"), 16777215ull << 40);
  for (const char* bad :
       {"", "M", "1.5G", "-1", "5MB", "16777216T", "99999999999999999999", "1 K"}) {
    EXPECT_FALSE(jobs::parse_size_text(bad)) << bad;
  }
  EXPECT_EQ(jobs::size_text(0), "0");
  EXPECT_EQ(jobs::size_text(1000), "1000");
  EXPECT_EQ(jobs::size_text(500ull << 20), "500M");
  EXPECT_EQ(jobs::size_text(1536ull << 20), "1536M");
  EXPECT_EQ(jobs::size_text(2048ull << 40), "2048T");
}

}  // namespace
