// zolk-cli jobs and zolk-cli run over settings files the tests build byte by byte.
#include <gtest/gtest.h>

#include "cli/cli_test_runner.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "jobs/settings_bytes.h"
#include "platform/cp932.h"
#include "platform/testing/temp_folder.h"

namespace {

using cli_testing::quoted;
using cli_testing::result;
using cli_testing::run;
using cli_testing::zolk_cli;

using testing_support::exists;
using testing_support::make_folders;
using testing_support::read_file;
using testing_support::temp_folder;
using testing_support::write_file;

std::string job(const std::string& name, const std::string& comment, const std::string& source,
                const std::string& destination) {
  return settings_bytes::job_block(0, name, comment, source, destination);
}

std::string block(char kind, const std::vector<std::optional<std::string>>& texts) {
  return settings_bytes::block(0, kind, texts);
}

const std::string k_header = settings_bytes::created_header();
const std::string k_jp = "\x95\x5C\x83\x5C";  // 表ソ in CP932

TEST(ZolkCliJobs, JobsListsTheHistoryBackupJobsInListOrder) {
  temp_folder tmp;
  write_file(tmp.at("Zcli.dat"),
             k_header + job(k_jp, "daily", "/data/src", "/backup/dst") +
                 block('x', {std::string("hidden"), std::string(""), std::string("/x")}) +
                 job("second", "", "/s2", "/d2") + block('a', {std::string("absent texts")}));
  const result r = zolk_cli("jobs --settings " + quoted(tmp.at("Zcli.dat")));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "表ソ\t/data/src\t/backup/dst\tdaily\n"
            "second\t/s2\t/d2\t\n"
            "absent texts\t\t\t\n");
}

TEST(ZolkCliJobs, RunBacksUpTheFirstJobOfThatNameExactlyAsBackupDoes) {
  temp_folder tmp;
  make_folders(tmp.at("src/sub"));
  write_file(tmp.at("src/sub/a.txt"), "A");
  write_file(tmp.at("src/b.txt"), "B");
  write_file(tmp.at("Zcli.dat"), k_header + job("other", "", tmp.at("nowhere"), tmp.at("x")) +
                                     job(k_jp, "", tmp.at("src"), tmp.at("by-job")) +
                                     job(k_jp, "", tmp.at("nowhere"), tmp.at("y")));
  const result by_job = zolk_cli("run 表ソ --settings " + quoted(tmp.at("Zcli.dat")));
  const result by_folders =
      zolk_cli("backup " + quoted(tmp.at("src")) + " " + quoted(tmp.at("by-folders")));
  EXPECT_EQ(by_job.status, 0);
  EXPECT_EQ(by_job.out, by_folders.out);
  EXPECT_NE(by_job.out.find("b.txt"), std::string::npos);
  EXPECT_EQ(read_file(tmp.at("by-job/Zolk0001/sub/a.txt")), "A");
  EXPECT_FALSE(exists(tmp.at("y")));
  // A second run is a second history point, as with backup.
  EXPECT_EQ(zolk_cli("run 表ソ --settings " + quoted(tmp.at("Zcli.dat"))).status, 0);
  EXPECT_TRUE(exists(tmp.at("by-job/Zolk0002")));
  // A refused run fails as backup's would.
  EXPECT_EQ(zolk_cli("run other --settings " + quoted(tmp.at("Zcli.dat"))).status, 1);
}

TEST(ZolkCliJobs, UnknownJobsMissingFilesAndDamageAreTold) {
  temp_folder tmp;
  const std::string file = tmp.at("Zcli.dat");
  write_file(file, k_header + job("known", "", "/s", "/d"));
  const result unknown = zolk_cli("run unknown --settings " + quoted(file), true);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.out.find("no job named \"unknown\""), std::string::npos) << unknown.out;
  EXPECT_EQ(zolk_cli("run --settings " + quoted(file)).status, 2);

  const result missing = zolk_cli("jobs --settings " + quoted(tmp.at("none.dat")), true);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("no settings file"), std::string::npos) << missing.out;
  EXPECT_FALSE(exists(tmp.at("none.dat")));  // zolk-cli never writes the settings

  // A file cut inside its second record: the first job is still listed and run-able.
  const std::string whole = k_header + job("first", "", "/s1", "/d1") + job("cut", "", "/s", "/d");
  write_file(file, whole.substr(0, whole.size() - 3));
  const result damaged = zolk_cli("jobs --settings " + quoted(file), true);
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.out.find("first\t/s1\t/d1\t\n"), std::string::npos) << damaged.out;
  EXPECT_EQ(damaged.out.find("cut\t"), std::string::npos);
  EXPECT_NE(damaged.out.find("damaged"), std::string::npos);
  EXPECT_EQ(read_file(file), whole.substr(0, whole.size() - 3));
}

// A job block with the given texts 5 onwards.
std::string job_with_options(const std::string& name,
                             const std::vector<std::optional<std::string>>& option_texts) {
  std::vector<std::optional<std::string>> texts{name, std::string("c"), std::string("/s"),
                                                std::string("/d")};
  texts.insert(texts.end(), option_texts.begin(), option_texts.end());
  return block('a', texts);
}

TEST(ZolkCliJobs, JobsShowsEachJobsOptionsUnderItsLineAndNothingForAnOldJob) {
  temp_folder tmp;
  write_file(tmp.at("Zcli.dat"),
             k_header + job("old", "", "/s0", "/d0") +
                 settings_bytes::new_job_block(0, "new", "", "/s1", "/d1") +
                 job_with_options(k_jp, {std::string("zolk-options 1;skip-cache-folders=off;"
                                                     "exclude-larger-than=524288000;keep=off;"
                                                     "exclude=*.tmp;exclude=\x95\x5C a%3Bb=c\\d"),
                                         std::nullopt, std::string("schedule=daily")}));
  const result r = zolk_cli("jobs --settings " + quoted(tmp.at("Zcli.dat")));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "old\t/s0\t/d0\t\n"
            "new\t/s1\t/d1\t\n"
            "\tサイズで除外\tなし\n"
            "\tキャッシュフォルダ\t除外する\n"
            "\t世代の保持\tall=2 daily=30 weekly=26 monthly=24 yearly=on\n"
            "表ソ\t/s\t/d\tc\n"
            "\t除外\t*.tmp\n"
            "\t除外\t表 a;b=c\\d\n"
            "\tサイズで除外\t500M より大きいファイル\n"
            "\tキャッシュフォルダ\t除外しない\n"
            "\t世代の保持\toff\n"
            "\tその他の設定\tschedule=daily\n");
}

TEST(ZolkCliJobs, JobSetChangesOnlyTheOptionsOfThatJobAndSavesTheFile) {
  temp_folder tmp;
  const std::string file = tmp.at("Zcli.dat");
  const std::string foreign = block('x', {std::string("x"), std::nullopt, std::string("/x"),
                                          std::nullopt, std::string("not options")});
  const std::string other = job("other", "", "/s2", "/d2");
  write_file(file, k_header + job(k_jp, "c", "/s", "/d") + foreign + other);
  const std::string set = "job set 表ソ --settings " + quoted(file) + " ";
  // Stored as CP932, as every text from the command line; its ';' escaped. (A `\` that is part
  // of a name is carried as an escape on POSIX, and so is one typed in a pattern.)
  const std::string stored_pattern =
      cp932::from_unicode("表 a") + "%3Bb=c" + cp932::from_unicode("\\d");

  // A job of an older file gets only what is asked, never a new job's policy.
  result r = zolk_cli(set + "--exclude '*.tmp' --exclude '表 a;b=c\\d' --exclude-larger-than 2G");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "表ソ\t/s\t/d\tc\n"
            "\t除外\t*.tmp\n"
            "\t除外\t表 a;b=c\\d\n"
            "\tサイズで除外\t2G より大きいファイル\n"
            "\tキャッシュフォルダ\t除外しない\n"
            "\t世代の保持\tなし\n");
  EXPECT_EQ(read_file(file),
            k_header +
                job_with_options(k_jp, {std::string("zolk-options 1;skip-cache-folders=off;"
                                                    "exclude-larger-than=2147483648;keep=;"
                                                    "exclude=*.tmp;exclude=" +
                                                    stored_pattern)}) +
                foreign + other);

  r = zolk_cli(set +
               "--no-exclude '*.tmp' --exclude x --keep 'daily=7 max=10' "
               "--skip-cache-folders on --exclude-larger-than 0");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(file),
            k_header +
                job_with_options(k_jp, {std::string("zolk-options 1;skip-cache-folders=on;"
                                                    "exclude-larger-than=0;keep=daily=7 max=10;"
                                                    "exclude=" +
                                                    stored_pattern + ";exclude=x")}) +
                foreign + other);

  r = zolk_cli(set + "--clear-excludes --keep off");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(file),
            k_header +
                job_with_options(k_jp, {std::string("zolk-options 1;skip-cache-folders=on;"
                                                    "exclude-larger-than=0;keep=off")}) +
                foreign + other);
}

TEST(ZolkCliJobs, JobSetRefusesWhatItCannotDoAndChangesNothing) {
  temp_folder tmp;
  const std::string file = tmp.at("Zcli.dat");
  const std::string newer =
      job_with_options("newer", {std::string("zolk-options 2;whatever it holds")});
  const std::string contents =
      k_header + settings_bytes::new_job_block(0, "j", "", "/s", "/d") + newer;
  write_file(file, contents);
  const std::string settings = " --settings " + quoted(file);
  struct refusal {
    std::string arguments;
    int status;
    std::string told;
  };
  const std::vector<refusal> refusals = {
      {"job set j", 2, "変更するオプションを指定してください"},
      {"job set j --exclude-larger-than 5MB", 2, "--exclude-larger-than の値が正しくありません"},
      {"job set j --skip-cache-folders yes", 2, "on か off"},
      {"job set j --keep 'hourly=3'", 2, "--keep の値が正しくありません"},
      {"job set j --keep ''", 2, "--keep の値が正しくありません"},
      {"job set j --no-exclude '*.tmp'", 2, "除外パターンにありません: *.tmp"},
      {"job set j --exclude ''", 2, "空の除外パターン"},
      {"job set j --exclude a b", 2, ""},
      {"job set nobody --keep off", 2, "ジョブ「nobody」は設定ファイル"},
      {"job set j --exclude " + std::string(300, 'p'), 1, "（53 バイト超過）"},
      {"job set newer --keep off", 1, "（版 2）"},
  };
  for (const refusal& r : refusals) {
    const result got = zolk_cli(r.arguments + settings, true);
    EXPECT_EQ(got.status, r.status) << r.arguments << "\n" << got.out;
    EXPECT_NE(got.out.find(r.told), std::string::npos) << r.arguments << "\n" << got.out;
    EXPECT_EQ(read_file(file), contents) << r.arguments;
  }
  EXPECT_EQ(zolk_cli("job set j --keep off --settings " + quoted(tmp.at("none.dat"))).status, 2);
  EXPECT_FALSE(exists(tmp.at("none.dat")));

  // A damaged settings file is left for the desktop program, which sets it aside.
  write_file(file, contents.substr(0, contents.size() - 3));
  const result damaged = zolk_cli("job set j --keep off" + settings, true);
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.out.find(".damaged"), std::string::npos) << damaged.out;
  EXPECT_EQ(read_file(file), contents.substr(0, contents.size() - 3));
}

TEST(ZolkCliJobs, AJobSetWhoseSaveFailsIsReportedAndTheFileStaysWhole) {
  temp_folder tmp;
  const std::string file = tmp.at("Zcli.dat");
  const std::string contents = k_header + job("j", "", "/s", "/d");
  write_file(file, contents);
  // No file may grow: writing the new settings fails, whoever runs the test.
  const result r = run("trap '' XFSZ; ulimit -f 0; " + quoted(ZOLK_CLI_PATH),
                       "job set j --keep off --settings " + quoted(file), true);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("を保存できませんでした"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(file), contents);
}

TEST(ZolkCliJobs, DamagedOptionsAreShownAsFarAsTheyCanBeReadAndReplacedOnlyByAJobSet) {
  temp_folder tmp;
  const std::string file = tmp.at("Zcli.dat");
  const std::string contents =
      k_header + job_with_options("j", {std::string("zolk-options 1;exclude=good;exclude=%ZZ;"
                                                    "skip-cache-folders=on;keep=daily=3")});
  write_file(file, contents);
  const result shown = zolk_cli("jobs --settings " + quoted(file), true);
  EXPECT_EQ(shown.status, 1);
  EXPECT_NE(shown.out.find("j\t/s\t/d\tc\n\t除外\tgood\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("ジョブ「j」のオプションの一部（1 項目）が壊れていて"),
            std::string::npos)
      << shown.out;
  EXPECT_EQ(read_file(file), contents);

  const result set = zolk_cli("job set j --exclude new --settings " + quoted(file), true);
  EXPECT_EQ(set.status, 0) << set.out;
  EXPECT_NE(set.out.find("今回の変更で取り除きました"), std::string::npos) << set.out;
  EXPECT_EQ(read_file(file),
            k_header + job_with_options("j", {std::string("zolk-options 1;skip-cache-folders=on;"
                                                          "exclude-larger-than=0;keep=daily=3;"
                                                          "exclude=good;exclude=new")}));
  EXPECT_EQ(zolk_cli("jobs --settings " + quoted(file)).status, 0);
}

TEST(ZolkCliJobs, WithoutSettingsTheFileBesideTheProgramIsRead) {
  temp_folder tmp;
  make_folders(tmp.at("bin"));
  const std::string program = tmp.at("bin/zolk-cli");
  std::filesystem::copy_file(ZOLK_CLI_PATH, program);
  // A home of its own, so no settings file of the user running the tests is found.
  const std::string env = "HOME=" + quoted(tmp.at("home")) + " XDG_CONFIG_HOME= ";
  const result none = run(env + quoted(program), "jobs");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_FALSE(exists(tmp.at("bin/Zcli.dat")));
  write_file(tmp.at("bin/Zcli.dat"), k_header + job("beside", "c", "/s", "/d"));
  const result beside = run(env + quoted(program), "jobs");
  EXPECT_EQ(beside.status, 0);
  EXPECT_EQ(beside.out, "beside\t/s\t/d\tc\n");
  // Nothing but the program and its settings file is left in its folder.
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.at("bin"))) {
    (void)entry;
    ++count;
  }
  EXPECT_EQ(count, 2u);
}

}  // namespace
