#include "engine/history/opened_store.h"

#include <utility>

#include "engine/common/paths.h"
#include "engine/store/prune_marker.h"
#include "engine/store/store_lock.h"

namespace engine {
namespace {

// Drops the lines of a command that writes none.
class silent_log : public run_log {
 public:
  void add_line(const std::string&) override {}
  void add_message(front_msg) override {}
};

}  // namespace

opened_store::opened_store(host::host& h, std::string path, state opened,
                           std::unique_ptr<host::lock> lock, host::lock_mode mode,
                           cut_prune completed, std::string reason)
    : h_(h),
      path_(std::move(path)),
      state_(opened),
      lock_(std::move(lock)),
      mode_(mode),
      completed_(completed) {
  status_.path = path_;
  switch (state_) {
    case state::empty:
      status_.what = status::code::no_points;
      break;
    case state::busy:
      status_.what = status::code::busy;
      status_.message = msg::store_busy;
      break;
    case state::unlocked:
      status_.what = status::code::not_locked;
      status_.message = msg::store_not_locked;
      status_.path = path_join(path_, k_store_lock_name);
      status_.reason = std::move(reason);
      break;
    case state::open:
      break;
  }
  if (completed_ == cut_prune::failed) {
    status_.what = status::code::failed;
    status_.message = msg::prune_not_completed;
    status_.path = path_;
  }
}

std::vector<store_point> opened_store::points() const { return list_store_points(h_, path_); }

opened_store open_store(host::host& h, const std::string& store, const store_opening& how,
                        run_log& log) {
  using state = opened_store::state;
  if (how.empty_answered && scan_history_folders(h, store).empty()) {
    return opened_store(h, store, state::empty, nullptr, how.lock, cut_prune::none);
  }
  host::lock_result lock = lock_store(h, store, how.lock);
  if (lock.state == host::lock_state::busy) {
    return opened_store(h, store, state::busy, nullptr, how.lock, cut_prune::none);
  }
  // Taken at once, before completing a cut prune may note a reason of its own.
  std::string reason = lock.held ? std::string() : h.take_failure_reason();
  host::lock_mode mode = how.lock;
  bool complete = how.completion == store_completion::unless_busy ||
                  (how.completion == store_completion::when_locked && lock.held);
  if (how.lock == host::lock_mode::shared && complete) {
    // Looked for under the shared lock, which no prune can start or go on under. Completing
    // changes the store, so it takes the lock alone; a reader then reads under that.
    complete = h.exists(path_join(store, k_prune_marker_name));
    if (complete && lock.held) {
      lock.held.reset();
      mode = host::lock_mode::exclusive;
      lock = lock_store(h, store, mode);
      if (lock.state == host::lock_state::busy) {
        return opened_store(h, store, state::busy, nullptr, how.lock, cut_prune::none);
      }
      reason = lock.held ? std::string() : h.take_failure_reason();
      complete = how.completion == store_completion::unless_busy || lock.held;
    }
  }
  const state opened = lock.held ? state::open : state::unlocked;
  const cut_prune completed = complete ? complete_cut_prune(h, store, log) : cut_prune::none;
  return opened_store(h, store, opened, std::move(lock.held), mode, completed, std::move(reason));
}

opened_store open_store_to_read(host::host& h, const std::string& store) {
  silent_log none;
  store_opening how;
  how.empty_answered = true;
  how.completion = store_completion::unless_busy;
  how.lock = host::lock_mode::shared;
  return open_store(h, store, how, none);
}

}  // namespace engine
