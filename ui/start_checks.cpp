#include "ui/start_checks.h"

#include <string>

#include "ui/window_texts.h"

namespace ui {
namespace {

std::string named(wt label, const std::string& folder, wt what) {
  return text(label) + text(wt::named_folder) + folder + text(what);
}

// The run itself would stop on these only after its window opened, with a line that names
// neither the field nor the fault ("the destination could not be locked" for a file).
check_message folder_refusal(host::host& h, wt label, const std::string& folder, bool must_exist) {
  if (folder.empty()) return text(label) + text(wt::field_empty);
  if (h.open_read(folder) != nullptr) return named(label, folder, wt::folder_is_file);
  if (must_exist && !h.exists(folder)) return named(label, folder, wt::folder_missing);
  return std::nullopt;
}

}  // namespace

check_message backup_start_refusal(host::host& h, const folder_check_input& in) {
  if (in.source.empty()) return text(wt::source_label) + text(wt::field_empty);
  if (in.destination.empty()) return text(wt::destination_label_backup) + text(wt::field_empty);
  if (check_message refusal = source_refusal(in)) return refusal;
  if (check_message refusal = destination_refusal(in)) return refusal;
  if (check_message refusal = folder_refusal(h, wt::source_label, in.source, true)) {
    return refusal;
  }
  return folder_refusal(h, wt::destination_label_backup, in.destination, false);
}

check_message restore_start_refusal(host::host& h, const folder_check_input& in) {
  if (in.destination.empty()) return text(wt::destination_label_restore) + text(wt::field_empty);
  if (check_message refusal = destination_refusal(in)) return refusal;
  return folder_refusal(h, wt::destination_label_restore, in.destination, false);
}

}  // namespace ui
