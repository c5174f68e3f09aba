// zolk-cli's own texts, in one table: those only the command line prints, and its words for what
// the engine leaves to each front end (front_msg), which name its flags. UTF-8 in the source,
// CP932 when used, like the engine's table.
#ifndef ZOLK_CLI_CLI_TEXTS_H
#define ZOLK_CLI_CLI_TEXTS_H

#include <string>

#include "engine/common/messages.h"

namespace cli {

enum class ct {
  // Put before the system's reason for a failure, on standard error.
  failure_reason,  // "    理由: "
  // The closing summary of a run (progress_text.h).
  stopped_lead,  // "中止しました: "
  copied,        // コピー
  moved,         // 履歴へ移動
  restored,      // 復元
  failed,        // 失敗
  skipped,       // スキップ
  entries_unit,  // " 件、" (after a count)
  elapsed,       // "所要時間 "
  // A dry run of prune refused while a cut-off prune waits (between them, the store).
  cut_prune_waits_1,  // "a prune of "
  cut_prune_waits_2,  // " was cut off; prune without --dry-run or verify completes it"
  // A job's options, as `jobs` and `job set` show them under the job's line.
  option_exclude,        // 除外
  option_larger_than,    // サイズで除外
  option_skip_cache,     // キャッシュフォルダ
  option_keep,           // 世代の保持
  option_other,          // その他の設定
  option_none,           // なし
  option_larger_than_1,  // " より大きいファイル" (after a size)
  option_excluded,       // 除外する
  option_not_excluded,   // 除外しない
  // What `job set` refuses or tells.
  set_nothing,         // 変更するオプションを指定してください（...）。
  set_bad_size,        // --exclude-larger-than の値が正しくありません（例: ...）:
  set_bad_switch,      // --skip-cache-folders には on か off を指定してください:
  set_bad_keep,        // --keep の値が正しくありません（例: ...）:
  set_empty_pattern,   // 空の除外パターンは指定できません。
  set_not_excluded,    // このジョブの除外パターンにありません:
  set_no_job_1,        // ジョブ「
  set_no_job_2,        // 」は設定ファイル
  set_no_job_3,        // にありません（zolk-cli jobs で一覧できます）。
  set_damaged_file_1,  // 設定ファイル
  set_damaged_file_2,  // " の一部が壊れているため、変更しません。..."
  set_not_saved_1,     // 設定ファイル
  set_not_saved_2,  // " を保存できませんでした。変更は保存されていません。"
  set_newer_options,   // このジョブのオプションは変更しません。
  set_dropped_damage,  // 読めなかった部分は、今回の変更で取り除きました。
  count_  // NOLINT(readability-identifier-naming): keep last; the number of texts, not one
};

// The CP932 text of an entry (converted once, on first use).
const std::string& text(ct id);

// The command line's line for what the engine leaves to each front end (CP932).
const std::string& text(engine::front_msg id);

}  // namespace cli

#endif
