// The checks the start button makes before a run window opens: a run that cannot start is
// told in a message that names the field and what is wrong with it, never as a run window
// that opens only to say the run ended.
#ifndef ZOLK_UI_START_CHECKS_H
#define ZOLK_UI_START_CHECKS_H

#include "platform/host.h"
#include "ui/folder_checks.h"

namespace ui {

// Why a history backup of in.source into in.destination cannot start, in this order: an empty
// field, a refusal of the folder checks, a source that is missing or is a file, a destination
// that is a file. nullopt when the run may start (it may still refuse what only it can see,
// such as a store in use).
check_message backup_start_refusal(host::host& h, const folder_check_input& in);

// Why a restore into in.destination (the target) cannot start: an empty field, a root folder,
// a file. nullopt otherwise; the restore checks the rest itself.
check_message restore_start_refusal(host::host& h, const folder_check_input& in);

}  // namespace ui

#endif
