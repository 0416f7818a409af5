#!/usr/bin/env bash
# A private print server for the tests: a CUPS daemon of its own, unprivileged
# (run as "nobody" when started by root), with its own server root under DIR,
# listening only on the socket SOCKET, with one queue "zepcap" (the default)
# whose backend writes every job's bytes to DIR/jobs/job-<id>.bin.
#
#   private_cupsd.sh start DIR SOCKET   starts it, waits until it answers
#   private_cupsd.sh stop DIR           stops it by the process id it saved
#
# Clients reach it with CUPS_SERVER=SOCKET.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}

stop() {
  [ -f "$dir/cupsd.pid" ] || return 0
  local pid
  pid=$(cat "$dir/cupsd.pid")
  if kill "$pid" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$dir/cupsd.pid"
}

case $cmd in
stop)
  stop
  ;;
start)
  socket=${3:?socket}
  stop
  rm -rf "$dir"
  mkdir -p "$dir"/{root,cache,state,spool,tmp,log,bin/backend,jobs}
  ln -s /usr/lib/cups/daemon "$dir/bin/daemon"
  [ -d /usr/lib/cups/filter ] && ln -s /usr/lib/cups/filter "$dir/bin/filter"
  # The capture backend: without arguments it lists its device; with them
  # it copies the job (its file, or standard input) into the jobs folder.
  cat >"$dir/bin/backend/capture" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "ZEP capture"'; exit 0; fi
out=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$out/job-$1.tmp" || exit 1
mv "$out/job-$1.tmp" "$out/job-$1.bin"
EOF
  chmod 755 "$dir/bin/backend/capture"
  cat >"$dir/root/cupsd.conf" <<EOF
Listen $socket
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$dir/root/cups-files.conf" <<EOF
ServerRoot $dir/root
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/tmp
ServerBin $dir/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice No
EOF
  cat >"$dir/root/printers.conf" <<EOF
<DefaultPrinter zepcap>
Info ZEP capture
DeviceURI capture:$dir/jobs
State Idle
Accepting Yes
Shared No
JobSheets none none
OpPolicy default
ErrorPolicy abort-job
</DefaultPrinter>
EOF
  run=()
  if [ "$(id -u)" -eq 0 ]; then
    # Root hands the server to an unprivileged user; the folder goes with it.
    chown -R nobody:nogroup "$dir"
    chmod 755 "$dir"
    run=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  fi
  rm -f "$socket"
  "${run[@]}" /usr/sbin/cupsd -f -c "$dir/root/cupsd.conf" -s "$dir/root/cups-files.conf" \
    </dev/null >"$dir/log/stdout" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 100); do
    if [ -S "$socket" ]; then
      exit 0
    fi
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "private cupsd did not start; its log:" >&2
  cat "$dir/log/stdout" "$dir/log/error_log" >&2 2>/dev/null || true
  stop
  exit 1
  ;;
*)
  echo "usage: $0 start DIR SOCKET | stop DIR" >&2
  exit 2
  ;;
esac
