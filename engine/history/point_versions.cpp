#include "engine/history/point_versions.h"

#include "engine/common/paths.h"
#include "engine/history/point_walk.h"
#include "engine/restore/restore_list.h"
#include "engine/store/history_store.h"
#include "engine/store/prune_marker.h"

namespace engine {
namespace {

// The last piece of a history folder's path: the item keeps the whole path.
std::string folder_name_of(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

status status_of(const path_versions_result& r, const std::string& store) {
  using state = path_versions_result::state;
  status out;
  out.path = store;
  switch (r.outcome) {
    case state::read:
      if (!r.unread_logs.empty()) {
        out.what = status::code::incomplete;
        out.path = r.unread_logs.front();
      }
      break;
    case state::no_store:
      out.what = status::code::no_points;
      break;
    case state::bad_path:
      out.what = status::code::refused;
      break;
    case state::no_path:
      out.what = status::code::not_found;
      break;
    case state::busy:
      out.what = status::code::busy;
      out.message = msg::store_busy;
      break;
    case state::not_completed:
      out.what = status::code::failed;
      out.message = msg::prune_not_completed;
      out.path = path_join(store, k_prune_marker_name);
      break;
  }
  return out;
}

path_versions_result read_versions(const opened_store& opened, const std::string& path);

}  // namespace

path_versions_result read_path_versions(host::host& h, const std::string& store,
                                        const std::string& path) {
  path_versions_result result;
  if (!entry_key(path)) {
    result.outcome = path_versions_result::state::bad_path;
    result.result = status_of(result, store);
    return result;
  }
  return read_path_versions(open_store_to_read(h, store), path);
}

path_versions_result read_path_versions(const opened_store& opened, const std::string& path) {
  path_versions_result result = read_versions(opened, path);
  result.result = status_of(result, opened.path());
  return result;
}

namespace {

path_versions_result read_versions(const opened_store& opened, const std::string& path) {
  host::host& h = opened.host();
  const std::string& store = opened.path();
  path_versions_result result;
  const std::optional<std::string> key = entry_key(path);
  if (!key) {
    result.outcome = path_versions_result::state::bad_path;
    return result;
  }
  if (opened.opened() == opened_store::state::busy) {
    result.outcome = path_versions_result::state::busy;
    return result;
  }
  if (opened.completed() == cut_prune::failed) {
    result.outcome = path_versions_result::state::not_completed;
    return result;
  }
  const folder_tree history = scan_history_folders(h, store);
  if (history.empty()) return result;
  restore_list list;
  bool anywhere = false;
  walk_points(h, store, history, nullptr, list, result.unread_logs,
              [&](const folder_node& point, const restore_list& at_point) {
                path_version version;
                version.point_entry = point_entry(point);
                if (const restore_item* item = at_point.find(*key)) {
                  version.present = anywhere = true;
                  version.is_folder = item->is_folder();
                  version.time = item->time;
                  version.size = item->size;
                  version.stored_in = folder_name_of(*item->store_folder);
                }
                result.versions.push_back(std::move(version));
              });
  // Walked newest first, so a point's next older point is known only afterwards.
  for (size_t i = 0; i + 1 < result.versions.size(); ++i) {
    result.versions[i].deleted = !result.versions[i].present && result.versions[i + 1].present;
  }
  result.outcome =
      anywhere ? path_versions_result::state::read : path_versions_result::state::no_path;
  return result;
}

}  // namespace

}  // namespace engine
