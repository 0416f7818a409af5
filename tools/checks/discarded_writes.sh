#!/usr/bin/env bash
# discarded_writes.sh [root]: fails when code above runtime/ throws away the
# result of a table write -- a (void), static_cast<void>(...) or
# std::ignore = before put, put_number, unlock (it writes the buffered
# record), commit, append_blank, delete_record, recall, gather,
# end_bulk_append, write_row or store_row.
# Such a failure reaches the user as the store reports failures
# (store/report.h), or, where nothing can be done, goes to the diagnostics
# list through note_unmended (common/diagnostics.h), which says why.
# runtime/ (the engine itself) and tools/ (its command line) are not
# looked at. Prints each discard found, file:line: text.
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/../.." && pwd)"}
cd "$root"
calls='put|put_number|unlock|commit|append_blank|delete_record|recall|gather|end_bulk_append|write_row|store_row'
pattern="(\(void\)|static_cast<void>\(|std::ignore[[:space:]]*=)([^;]*[^[:alnum:]_])?($calls)[[:space:]]*\("
found=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' "$pattern" . |
        grep -vE '^\./(runtime|tools|build[^/]*|\.git)/' || true)
if [ -n "$found" ]; then
  echo "A table write's result is thrown away (tell the user, or note_unmended where nothing can be done):" >&2
  echo "$found" >&2
  exit 1
fi
echo "no discarded table write above runtime/"
