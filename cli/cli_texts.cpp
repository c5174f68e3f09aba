#include "cli/cli_texts.h"

#include "platform/cp932.h"

namespace cli {
namespace {

// Indexed by ct; table_text keeps the two in step.
constexpr const char* k_utf8[] = {
    "    理由: ",
    "中止しました: ",
    "コピー",
    "履歴へ移動",
    "復元",
    "失敗",
    "スキップ",
    " 件、",
    "所要時間 ",
    "a prune of ",
    " was cut off; prune without --dry-run or verify completes it",
    "除外",
    "サイズで除外",
    "キャッシュフォルダ",
    "世代の保持",
    "その他の設定",
    "なし",
    " より大きいファイル",
    "除外する",
    "除外しない",
    "変更するオプションを指定してください（--exclude、--no-exclude、--clear-excludes、"
    "--exclude-larger-than、--skip-cache-folders、--keep）。",
    "--exclude-larger-than の値が正しくありません（例: 500M、2G、0 で制限なし）: ",
    "--skip-cache-folders には on か off を指定してください: ",
    "--keep の値が正しくありません（例: \"all=2 daily=30 weekly=26 monthly=24 yearly=on\"、"
    "または off）: ",
    "空の除外パターンは指定できません。",
    "このジョブの除外パターンにありません: ",
    "ジョブ「",
    "」は設定ファイル ",
    " にありません（zolk-cli jobs で一覧できます）。",
    "設定ファイル ",
    " の一部が壊れているため、変更しません。デスクトッププログラムで保存し直すと、読めたジョブだけの"
    "ファイルになり、元のファイルは .damaged を付けた名前で残ります。",
    "設定ファイル ",
    " を保存できませんでした。変更は保存されていません。",
    "このジョブのオプションは変更しません。",
    "読めなかった部分は、今回の変更で取り除きました。",
};

// Indexed by engine::front_msg: a member the engine adds fails the build until it is worded here.
constexpr const char* k_front_utf8[] = {
    "err:復元先フォルダは空ではありません。上書きして復元するには --force を指定してください。",
};

}  // namespace

const std::string& text(ct id) { return cp932::table_text(k_utf8, id); }

const std::string& text(engine::front_msg id) { return cp932::table_text(k_front_utf8, id); }

}  // namespace cli
