# Sourced by the test and capture scripts: when no display is set, starts Xvfb on a free display
# number (Mesa renders OpenGL in software there) and stops it when the calling script exits.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  _zuv_xvfb_out=$(mktemp)
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$_zuv_xvfb_out" 2>/dev/null &
  _zuv_xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$_zuv_xvfb_out" ] && break
    sleep 0.1
  done
  if [ -s "$_zuv_xvfb_out" ]; then
    export DISPLAY=":$(head -n1 "$_zuv_xvfb_out")"
    export LIBGL_ALWAYS_SOFTWARE=1
    trap 'kill "$_zuv_xvfb_pid" 2>/dev/null || true; rm -f "$_zuv_xvfb_out"' EXIT
  else
    echo "virtual-display: Xvfb did not start; tests that draw will skip (or fail under CI)" >&2
    kill "$_zuv_xvfb_pid" 2>/dev/null || true
  fi
fi
